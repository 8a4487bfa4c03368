#pragma once
// Macintosh QuickDraw pictures (PICT, version 2) read into what this program draws of them:
// lines, filled rectangles and texts inside the picture's frame. Every other drawing opcode is
// skipped by its size; an opcode whose size cannot be known (pixel patterns, bitmaps, pixel
// maps), a truncated picture, a version 1 picture or an empty frame gives no picture.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::app::metafile {

struct PictColor {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const PictColor&) const = default;
};

namespace pict {
struct Line {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t pen = 1;
    PictColor color{};
    bool operator==(const Line&) const = default;
};
struct FilledRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    PictColor color{};
    bool operator==(const FilledRect&) const = default;
};
struct Text {
    std::string font{};
    std::string bytes{};  // as stored, one byte a character
    std::int32_t x = 0, y = 0;  // baseline start
    std::int32_t size = 12;  // points
    std::uint8_t style = 0;  // bit 0 bold, bit 1 italic, bit 2 underline
    PictColor color{};
    bool operator==(const Text&) const = default;
};
}  // namespace pict

using PictItem = std::variant<pict::Line, pict::FilledRect, pict::Text>;

struct ParsedPict {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<PictItem> items{};
};

std::optional<ParsedPict> parse_pict(std::span<const std::uint8_t> bytes);

// The picture's own name for a font id, or the classic Macintosh name of the id.
std::string pict_font_name(std::int32_t font_id, const std::map<std::int32_t, std::string>& table);

// Mac OS Roman to UTF-8 (0xDB is the euro sign, 0xF0 the Apple logo's private code point).
std::string decode_mac_roman(std::span<const std::uint8_t> bytes);

// The family drawn for a Macintosh family name: Times and New York as Times New Roman, Geneva,
// Chicago and Helvetica as Arial, Monaco and Courier as Courier New; other names unchanged.
std::string mac_family_substitute(const std::string& name);

}  // namespace ondrel::app::metafile
