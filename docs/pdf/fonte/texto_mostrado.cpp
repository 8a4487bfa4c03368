// Shown strings: the bytes of a string that a page shows, cut into character codes with the
// current font, each with its text, its advance and whether word spacing applies to it. Linear in
// the string: one pass over the bytes, a few codespace comparisons and hash lookups per code.
#include "docs/pdf/tipos.hpp"

#include <algorithm>

namespace ondrel::docs::pdf {

namespace {

std::uint32_t big_endian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (unsigned char byte : bytes) value = (value << 8) | byte;
    return value;
}

// The length of the next code of a composite font: the first length whose value lies in a
// codespace range of that length, else the shortest range length.
std::size_t composite_code_length(const PdfFont& font, std::string_view rest) {
    for (std::size_t n = 1; n <= 4 && n <= rest.size(); ++n) {
        const std::uint32_t value = big_endian(rest.substr(0, n));
        const bool fits = std::any_of(font.codespace_ranges.begin(), font.codespace_ranges.end(), [&](const CodespaceRange& r) {
            return r.byte_count == n && r.low <= value && value <= r.high;
        });
        if (fits) return n;
    }
    std::uint64_t shortest = 1;
    if (!font.codespace_ranges.empty()) {
        shortest = std::min_element(font.codespace_ranges.begin(), font.codespace_ranges.end(),
                                    [](const CodespaceRange& a, const CodespaceRange& b) { return a.byte_count < b.byte_count; })
                       ->byte_count;
    }
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(shortest, 1, rest.size()));
}

// Thousandths of the font size: the font's own width, its default, or the standard metrics.
double glyph_width(const PdfFont& font, std::uint32_t code, std::uint32_t key) {
    if (auto it = font.widths.find(key); it != font.widths.end() && it->second > 0) return it->second;
    if (font.default_width > 0) return font.default_width;
    if (font.family.find("Courier") != std::string::npos) return 600;
    const double width = standard_ascii_width(code, font.family.find("Times") != std::string::npos).value_or(520);
    return font.bold ? width * 1.05 : width;
}

}  // namespace

std::vector<ShownGlyph> decode_pdf_text(const PdfFont& font, std::string_view bytes) {
    std::vector<ShownGlyph> glyphs;
    glyphs.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        const std::size_t length = font.is_composite ? composite_code_length(font, rest) : 1;
        ShownGlyph glyph;
        glyph.code = big_endian(rest.substr(0, length));
        at += length;

        if (auto it = font.text_by_code.find(glyph.code); it != font.text_by_code.end()) {
            glyph.text = it->second;
        } else if (!font.is_composite) {
            glyph.text = font.code_table[glyph.code & 0xFF];
        }
        std::uint32_t key = glyph.code;
        if (font.is_composite) {
            if (auto it = font.cid_by_code.find(glyph.code); it != font.cid_by_code.end()) key = it->second;
        }
        const double width = glyph_width(font, glyph.code, key);
        glyph.advance = font.font_matrix_scale ? width * *font.font_matrix_scale : width / 1000;
        glyph.is_word_space = length == 1 && glyph.code == 32;
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

}  // namespace ondrel::docs::pdf
