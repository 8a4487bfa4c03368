#pragma once
// Reducing a font to the glyphs a document's characters need before it is embedded.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace ondrel::ooxml {

struct GlyphRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool operator==(const GlyphRange&) const = default;
};

// Where glyph g lies in "glyf" by its "loca" entries (index format 0: 16-bit halves, else 32-bit);
// none when the entries lie outside "loca".
std::optional<GlyphRange> glyph_range(std::uint16_t index_format, std::span<const std::uint8_t> loca, std::uint32_t glyph);

// The glyphs the characters map to through the first Unicode format-12 subtable, else the first
// format-4 one (platform 0, or 3 with encoding 1 or 10); none for a table without either or with
// a record, subtable or group outside it.
std::optional<std::set<std::uint16_t>> cmap_glyphs_for_chars(std::span<const std::uint8_t> cmap,
                                                             const std::set<char32_t>& chars);

// The font reduced to the glyphs the characters need, including those reached only through the
// layout tables (joining forms, ligatures) and composite components, every glyph keeping its
// index. TrueType and CFF outlines; none for a collection, a font without a Unicode character map,
// malformed glyph data or a failed subset, and the caller then embeds the whole font.
std::optional<std::vector<std::uint8_t>> subset_font(std::span<const std::uint8_t> font, const std::set<char32_t>& chars);

}  // namespace ondrel::ooxml
