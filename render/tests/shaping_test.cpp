// The shaping bridge: glyphs in pixels with byte clusters, plan reuse, the UTF-16 cursor and
// hyphen break points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shape/shaping.hpp"
#include "render/tests/test_fonts.hpp"

namespace ondrel::render {
namespace {

FontFace face_from(std::vector<std::uint8_t> bytes) {
    auto face = FontFace::parse(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), 0);
    EXPECT_TRUE(face.has_value());
    return std::move(*face);
}

std::vector<std::uint32_t> clusters_of(const std::vector<ShapedGlyph>& glyphs) {
    std::vector<std::uint32_t> clusters;
    for (const auto& glyph : glyphs) clusters.push_back(glyph.cluster);
    return clusters;
}

// Pair kerning pulls "V" towards "A"; a context without kerning keeps the plain advances, as
// word processors set runs that do not ask for kerning, and a moved context keeps its choice.
TEST(ShapeText, KerningCanBeTurnedOffPerContext) {
    const FontFace carlito = face_from(test::font_bytes(test::carlito));
    const auto width = [&](ShapingContext& context) {
        std::vector<ShapedGlyph> glyphs;
        shape_text(carlito, context, "AVAV", 2048, Direction::None, glyphs);
        double sum = 0;
        for (const ShapedGlyph& g : glyphs) sum += g.x_advance;
        return sum;
    };
    ShapingContext kerned;
    ShapingContext plain;
    plain.kerning = false;
    ShapingContext moved(std::move(plain));
    std::vector<ShapedGlyph> a;
    shape_text(carlito, moved, "A", 2048, Direction::None, a);
    std::vector<ShapedGlyph> v;
    shape_text(carlito, moved, "V", 2048, Direction::None, v);
    EXPECT_DOUBLE_EQ(width(moved), 2 * (a[0].x_advance + v[0].x_advance));
    EXPECT_LT(width(kerned), width(moved));
}

TEST(ShapeText, AdvancesAreTheFontsAdvancesScaled) {
    const FontFace carlito = face_from(test::font_bytes(test::carlito));
    ShapingContext context;
    std::vector<ShapedGlyph> glyphs;
    shape_text(carlito, context, "abc", 10, Direction::None, glyphs);
    ASSERT_EQ(glyphs.size(), 3u);
    // Glyph ids and advance widths from the font's cmap and hmtx tables.
    const std::uint32_t ids[] = {45, 48, 49};
    const double advances[] = {981, 1076, 866};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(glyphs[i].glyph_id, ids[i]);
        EXPECT_DOUBLE_EQ(glyphs[i].x_advance, advances[i] * 10 / 2048);
        EXPECT_EQ(glyphs[i].cluster, i);
    }
    // Appends to what the list holds.
    shape_text(carlito, context, "a", 2048, Direction::Ltr, glyphs);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_DOUBLE_EQ(glyphs[3].x_advance, 981);
}

TEST(ShapeText, ClustersAreByteOffsetsOfTheText) {
    const FontFace dejavu = face_from(test::font_bytes(test::dejavu_sans));
    struct Case {
        const char* what;
        std::string text;
        Direction direction;
        std::vector<std::uint32_t> clusters;
    };
    const Case cases[] = {
        {"multi-byte Latin", "aéb", Direction::None, {0, 1, 3}},
        {"astral character", "a\U0001D538b", Direction::Ltr, {0, 1, 5}},
        // Right-to-left output runs from the end of the text to its start.
        {"Hebrew", "שלום", Direction::Rtl, {6, 4, 2, 0}},
        {"Hebrew, direction guessed", "שלום", Direction::None, {6, 4, 2, 0}},
        {"Hebrew forced left-to-right", "של", Direction::Ltr, {0, 2}},
        // Lam and alef form one ligature glyph whose cluster is the lam's offset.
        {"Arabic with the lam-alef ligature", "سلام", Direction::Rtl, {6, 2, 0}},
    };
    for (const auto& c : cases) {
        ShapingContext context;
        std::vector<ShapedGlyph> glyphs;
        shape_text(dejavu, context, c.text, 16, c.direction, glyphs);
        EXPECT_EQ(clusters_of(glyphs), c.clusters) << c.what;
        for (const auto& glyph : glyphs) EXPECT_NE(glyph.glyph_id, 0u) << c.what;
    }
}

TEST(ShapeText, PlansAreBuiltOncePerDirectionAndScript) {
    const FontFace dejavu = face_from(test::font_bytes(test::dejavu_sans));
    ShapingContext context;
    std::vector<ShapedGlyph> glyphs;
    shape_text(dejavu, context, "abc", 16, Direction::None, glyphs);
    shape_text(dejavu, context, "xyz", 12, Direction::None, glyphs);
    EXPECT_EQ(context.plan_count(), 1u);
    shape_text(dejavu, context, "αβγ", 12, Direction::None, glyphs);
    EXPECT_EQ(context.plan_count(), 2u);
    shape_text(dejavu, context, "abc", 12, Direction::Rtl, glyphs);
    EXPECT_EQ(context.plan_count(), 3u);
    // Text without a script (digits, punctuation) shares one plan.
    shape_text(dejavu, context, "123", 12, Direction::None, glyphs);
    shape_text(dejavu, context, "!?", 12, Direction::None, glyphs);
    EXPECT_EQ(context.plan_count(), 4u);
}

TEST(ShapeText, ZeroUnitsPerEmGivesZeroPositions) {
    auto bytes = test::font_bytes(test::carlito);
    test::put_u16(bytes, test::table_offset(bytes, "head") + 18, 0);
    const FontFace face = face_from(std::move(bytes));
    ShapingContext context;
    std::vector<ShapedGlyph> glyphs;
    shape_text(face, context, "abc", 16, Direction::None, glyphs);
    ASSERT_EQ(glyphs.size(), 3u);
    for (const auto& glyph : glyphs) {
        EXPECT_EQ(glyph.x_advance, 0);
        EXPECT_EQ(glyph.x_offset, 0);
        EXPECT_EQ(glyph.y_offset, 0);
    }
}

// Only neighbours that can join with a piece make its shaping depend on them.
TEST(ShapeText, TextAroundMattersOnlyWhereLettersJoin) {
    struct Case {
        std::string what;
        std::string text;
        std::string piece;
        bool joins;
    };
    const std::vector<Case> cases = {
        {"Arabic letters either side", "مرحبا", "رح", true},
        {"a mark between: the letter before it counts", "مَرح", "رح", true},
        {"an alef before does not join onward", "ارح", "رح", false},
        {"a following letter joins backward", "حبا", "ح", true},
        {"Latin around Arabic", "a رح b", "رح", false},
        {"Latin prose", "abc def ghi", "def", false},
        {"a joiner causes joining", "\u200Dرح", "رح", true},
    };
    for (const Case& c : cases) {
        const std::size_t offset = c.text.find(c.piece);
        ASSERT_NE(offset, std::string::npos) << c.what;
        EXPECT_EQ(joins_with_around(c.piece, TextAround{c.text, offset}), c.joins) << c.what;
    }
    // Text that does not hold the piece where it says is no context.
    EXPECT_FALSE(joins_with_around("رح", TextAround{"مرحبا", 0}));
    EXPECT_FALSE(joins_with_around("رح", TextAround{}));
}

TEST(Utf16Cursor, MapsByteOffsetsIncrementally) {
    // a at 0, U+00E9 at 1-2, U+1F600 at 3-6, b at 7.
    Utf16Cursor cursor{.text = "a\u00E9\U0001F600b"};
    const std::pair<std::uint64_t, std::uint32_t> steps[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 4}, {8, 5}, {1, 1}, {100, 5}};
    for (const auto& [offset, expected] : steps) {
        EXPECT_EQ(utf16_offset(cursor, offset), expected) << offset;
    }

    Utf16Cursor ascii{.text = "hello", .ascii = true};
    EXPECT_EQ(utf16_offset(ascii, 9), 5u);
    EXPECT_EQ(utf16_offset(ascii, 2), 2u);

    // " \n " shaped as two spaces: the line feed is stepped over.
    Utf16Cursor removed{.text = " \n ", .line_feeds_removed = true};
    EXPECT_EQ(utf16_offset(removed, 0), 0u);
    EXPECT_EQ(utf16_offset(removed, 1), 2u);
    EXPECT_EQ(utf16_offset(removed, 2), 3u);
}

TEST(HyphenBreaks, OffsetsAfterBreakingHyphens) {
    struct Case {
        std::string text;
        std::vector<std::size_t> offsets;
    };
    const Case cases[] = {
        {"well-known", {5}},
        {"-abc", {}},
        {"abc-", {}},
        {"a--b", {2, 3}},
        {"co\u00ADop", {4}},
        {"--a-b", {4}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(hyphen_break_offsets(c.text), c.offsets) << c.text;
}

}  // namespace
}  // namespace ondrel::render
