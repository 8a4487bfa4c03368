#pragma once
// Font files the render tests register by path, and the tables shaping fills. scripts/install-deps installs them; a missing
// file fails the test that needs it rather than quietly testing less.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render::test {

inline constexpr const char* carlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
inline constexpr const char* carlito_bold = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
inline constexpr const char* liberation_sans =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline constexpr const char* dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* noto_color_emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

inline std::vector<std::uint8_t> font_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path << " is missing: run scripts/install-deps";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offset of a table in a single-font file (0 when absent), for fixtures that patch fields.
inline std::size_t table_offset(const std::vector<std::uint8_t>& font, const char (&tag)[5]) {
    const auto u16 = [&](std::size_t at) { return std::size_t(font[at] << 8 | font[at + 1]); };
    const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    const std::size_t tables = u16(4);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (std::equal(tag, tag + 4, font.begin() + record)) return u32(record + 8);
    }
    return 0;
}

inline void put_u16(std::vector<std::uint8_t>& font, std::size_t at, std::uint16_t value) {
    font[at] = static_cast<std::uint8_t>(value >> 8);
    font[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The tables one rendering shares between its paragraphs, for tests that shape runs.
struct RenderingTables {
    FontList fonts;
    FaceCache faces;
    GlyphTable glyphs;
    UsedFonts used;
    ColorTable colors;
};

}  // namespace ondrel::render::test
