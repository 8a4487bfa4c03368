#pragma once
// The resource tables of one rendering. Display items refer to fonts, colours, text styles and
// images by index; an index is the entry's position in insertion order, and an entry never
// changes once added, so indices handed out stay valid for the whole rendering.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/rgba.hpp"

namespace ondrel::render {

// The fonts a rendering uses, one PDF font resource each.
struct UsedFont {
    std::string family;
    bool bold = false;
    bool italic = false;
    std::uint32_t index = 0;
};

struct UsedFonts {
    std::vector<UsedFont> entries;
};

// The entry whose family equals `family` up to ASCII letter case, with equal flags; appended
// (with this spelling) when there is none.
std::uint32_t intern_font(UsedFonts& fonts, std::string_view family, bool bold, bool italic);

class ColorTable {
public:
    std::uint32_t intern(Rgba color);
    const std::vector<Rgba>& colors() const { return colors_; }  // by index

private:
    std::vector<Rgba> colors_;
    std::unordered_map<std::uint32_t, std::uint32_t> index_;
};

inline std::uint32_t intern_color(ColorTable& table, Rgba color) { return table.intern(color); }

struct TextStyle {
    std::string name;
    double size = 0;
    std::uint32_t index = 0;
    Rgba color;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
};

class TextStyleTable {
public:
    // Sizes are compared by their bits: 0.0 and -0.0 make two styles.
    std::uint32_t intern(std::string_view name, double size, bool flag1, bool flag2, Rgba color,
                         bool flag3);
    const std::vector<TextStyle>& styles() const { return styles_; }

private:
    std::vector<TextStyle> styles_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> index_;  // hash of the key to index
};

inline std::uint32_t intern_text_style(TextStyleTable& table, std::string_view name, double size,
                                       bool flag1, bool flag2, Rgba color, bool flag3) {
    return table.intern(name, size, flag1, flag2, color, flag3);
}

struct ImageEntry {
    std::string key;
    std::vector<std::uint8_t> bytes;
    std::uint32_t index = 0;
};

struct ImageTable {
    std::vector<ImageEntry> entries;
};

// Looked up by key alone: a known key keeps its first bytes.
std::uint32_t intern_image(ImageTable& table, std::string_view key,
                           std::span<const std::uint8_t> bytes);

}  // namespace ondrel::render
