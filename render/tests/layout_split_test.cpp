// Cutting laid-out paragraphs into pieces at line boundaries, rectangles cut to a band, and the
// single-line text that never wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/tests/test_fonts.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {
namespace {

TEST(LayoutSplit, RectanglesCutToABand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rgba c{1, 2, 3, 4};
    struct Case {
        const char* what;
        FillRect rect;
        std::vector<FillRect> out;
    };
    const Case cases[] = {
        {"inside", {5, 30, 10, 20, c}, {{5, 10, 10, 20, c}}},
        {"across the top", {5, 10, 10, 20, c}, {{5, 0, 10, 10, c}}},
        {"below", {5, 100, 10, 20, c}, {}},
        {"touching the bottom edge", {5, 100, 10, 0, c}, {}},
        {"across the whole band", {0, 0, 10, 500, c}, {{0, 0, 10, 80, c}}},
        {"height not a number", {0, 50, 10, nan, c}, {{0, 30, 10, 50, c}}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(clip_rects_to_band(std::span(&k.rect, 1), 20, 100), k.out) << k.what;
    }
}

class LayoutSplitTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_font(t.fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);
    }
    // Five lines with shading and a border around them.
    ParagraphLayout five_lines() {
        ParagraphInput p;
        RunInput r;
        r.text = "one\ntwo\nthree\nfour\nfive";
        p.runs.push_back(r);
        p.space_before_px = 6;
        p.space_after_px = 4;
        p.shading = Rgba{9, 9, 9, 255};
        p.borders = ParagraphBordersInput{};
        p.borders->left = ParagraphBorderSideInput{};
        return layout_paragraphs(p, ctx, 300, {});
    }
    test::RenderingTables t;
    TextLayoutContext ctx{t.fonts, t.faces, t.glyphs, t.used, t.colors};
};

TEST_F(LayoutSplitTest, PiecesAtLineIndices) {
    struct Case {
        std::vector<std::uint64_t> indices;
        std::vector<std::size_t> line_counts;
    };
    const Case cases[] = {
        {{}, {5}},
        {{0}, {5}},
        {{5}, {5}},
        {{7, 0}, {5}},
        {{2, 2, 1}, {1, 1, 3}},
        {{4}, {4, 1}},
    };
    for (const auto& c : cases) {
        const ParagraphLayout whole = five_lines();
        ASSERT_EQ(whole.lines.size(), 5u);
        const std::vector<ParagraphLayout> pieces = split_paragraph_layout(whole, c.indices);
        ASSERT_EQ(pieces.size(), c.line_counts.size());
        double heights = 0;
        std::size_t glyphs = 0;
        std::size_t first_line = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const ParagraphLayout& piece = pieces[i];
            EXPECT_EQ(piece.lines.size(), c.line_counts[i]);
            heights += piece.height;
            glyphs += piece.glyphs.size();
            EXPECT_EQ(piece.lines.front().glyph_start, 0u);
            EXPECT_EQ(piece.lines.back().glyph_end, piece.glyphs.size());
            // Coordinates start at the piece's own top; the first keeps the space before.
            const double top = i == 0 ? 0.0 : whole.lines[first_line].y;
            EXPECT_DOUBLE_EQ(piece.lines.front().y, whole.lines[first_line].y - top);
            // The shading and the left border are cut into one part per piece, inside it.
            ASSERT_EQ(piece.shading_rects.size(), 1u);
            ASSERT_EQ(piece.rects.size(), 1u);
            for (const FillRect& r : {piece.shading_rects[0], piece.rects[0]}) {
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.y + r.height, piece.height + 1e-9);
            }
            first_line += piece.lines.size();
        }
        EXPECT_NEAR(heights, whole.height, 1e-9);
        EXPECT_EQ(glyphs, whole.glyphs.size());
    }
}

TEST_F(LayoutSplitTest, SingleLineTextNeverWraps) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "palavra ";
    const ParagraphLayout l = layout_single_line_text(text, "Carlito", opaque_black, 100, ctx);
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.glyphs.size(), text.size());
    EXPECT_TRUE(std::isfinite(l.lines[0].x_end));
    const ParagraphLayout empty = layout_single_line_text("", "Carlito", opaque_black, 100, ctx);
    EXPECT_TRUE(empty.glyphs.empty());
}

}  // namespace
}  // namespace ondrel::render
