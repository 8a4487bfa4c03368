// Text bodies on slides: paragraphs stacked with their scales, lines spread over columns, the
// shrinking autofit's trials, growing shapes, natural width without wrapping and the anchoring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/slide/text_body.hpp"
#include "render/tests/slide_fixtures.hpp"

namespace ondrel::render {
namespace {

using test::text_body_of;
using test::text_paragraph;

RenderContext carlito_context() {
    RenderContext context;
    context.font_collection = test::carlito_fonts();
    return context;
}

TextLine line_at(double top, double height) { return TextLine{{}, {}, top, height, 0}; }

TEST(SlideTextBody, LinesMoveToTheNextColumnWhenTheyWouldOverflow) {
    const std::vector<TextLine> five{line_at(0, 10), line_at(10, 10), line_at(20, 10), line_at(30, 10), line_at(40, 10)};
    struct Case {
        const char* name;
        std::uint32_t columns;
        double available;
        std::vector<std::uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {"one column keeps everything", 1, 15, {0, 0, 0, 0, 0}},
        {"text that fits stays in column 0", 2, 100, {0, 0, 0, 0, 0}},
        {"two lines per column", 3, 20, {0, 0, 1, 1, 2}},
        {"the last column takes the rest", 2, 20, {0, 0, 1, 1, 1}},
        {"a line taller than the column still goes in", 2, 5, {0, 1, 1, 1, 1}},
        {"no height keeps column 0", 3, 0, {0, 0, 0, 0, 0}},
        {"NaN never moves a line", 3, std::nan(""), {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assign_lines_to_columns(five, c.columns, c.available), c.expected);
    }
}

TEST(SlideTextBody, StackingOffsetsParagraphsAndScalesCopies) {
    RenderContext context = carlito_context();
    const std::vector<ParagraphInput> paragraphs{text_paragraph("Primeiro"), text_paragraph("Segundo")};
    const std::vector<TextLine> lines = stack_paragraphs(context, paragraphs, 500, 1, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].top, 0);
    EXPECT_DOUBLE_EQ(lines[1].top, lines[0].height);  // the second starts at the first's height
    EXPECT_GT(lines[1].items.front().y, lines[0].items.front().y);
    EXPECT_TRUE(stack_paragraphs(context, {}, 500, 1, 1).empty());

    // Scales within 1e-9 of 1 lay out the paragraphs as they are; 0.95 scales the glyphs.
    const std::vector<TextLine> nearly = stack_paragraphs(context, paragraphs, 500, 1.0000000001, 1);
    EXPECT_DOUBLE_EQ(nearly[1].top, lines[1].top);
    const std::vector<TextLine> smaller = stack_paragraphs(context, paragraphs, 500, 0.5, 1);
    EXPECT_LT(smaller[0].height, lines[0].height);
    EXPECT_LT(smaller[0].width, lines[0].width * 0.6);
    EXPECT_DOUBLE_EQ(paragraphs[0].runs[0].size_px, 16);  // the input stays as it was
}

TEST(SlideTextBody, ShrinkSearchTriesAtMostSixteenScales) {
    RenderContext context = carlito_context();
    const std::vector<ParagraphInput> one{text_paragraph("curto")};
    EXPECT_DOUBLE_EQ(find_shrink_scale(context, one, 400, 200, 1, 1), 1.0);
    std::vector<ParagraphInput> many(40, text_paragraph("linha que nunca cabe"));
    EXPECT_DOUBLE_EQ(find_shrink_scale(context, many, 400, 30, 1, 1), 0.25);
    EXPECT_DOUBLE_EQ(find_shrink_scale(context, many, 400, 0, 1, 1), 1.0);
    // The trials leave the context's tables as they found them.
    EXPECT_TRUE(context.font_list.entries.empty());
    EXPECT_TRUE(context.glyph_outline_table.entries().empty());
    // Somewhere in between: three lines of 16 px text in 45 px need a smaller scale.
    std::vector<ParagraphInput> three(3, text_paragraph("abc"));
    const double scale = find_shrink_scale(context, three, 400, 45, 1, 1);
    EXPECT_LT(scale, 1.0);
    EXPECT_GT(scale, 0.25);
}

// The sizes the glyphs of a placement were drawn at.
std::vector<double> glyph_sizes(const RenderContext& context) {
    std::vector<double> sizes;
    for (const GlyphEntry& e : context.glyph_outline_table.entries()) sizes.push_back(e.size_px);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

TEST(SlideTextBody, NormalAutofitScalesFontAndLineSpacing) {
    struct Case {
        const char* name;
        std::optional<double> font_scale;
        std::optional<double> reduction;
        double size;
    };
    const std::vector<Case> cases = {
        {"stored scale below the floor", 5000, std::nullopt, 1.6},
        {"stored scale above 100 %", 250000, std::nullopt, 16},
        {"stored half scale", 50000, std::nullopt, 8},
        {"no scale: the search finds that it fits", std::nullopt, std::nullopt, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderContext context = carlito_context();
        TextBody body = text_body_of({text_paragraph("texto")});
        body.autofit = autofit::NormalAutofit{c.font_scale, c.reduction};
        const PlacedText placed = place_text_body(context, body, {0, 0, 300, 200}, 96);
        EXPECT_FALSE(placed.items.empty());
        EXPECT_EQ(glyph_sizes(context), std::vector<double>{c.size});
    }

    // A line spacing reduction of 20 % brings the second paragraph up; 95 % is held at 90 %.
    const auto second_line_y = [](std::optional<double> reduction) {
        RenderContext context = carlito_context();
        TextBody body = text_body_of({text_paragraph("a"), text_paragraph("b")});
        body.autofit = autofit::NormalAutofit{100000.0, reduction};
        return place_text_body(context, body, {0, 0, 300, 200}, 96).items.back().y;
    };
    const double full = second_line_y(std::nullopt), reduced = second_line_y(20000.0);
    const double floor = second_line_y(95000.0);
    EXPECT_LT(reduced, full);
    EXPECT_LT(floor, reduced);
}

TEST(SlideTextBody, ShapeAutofitGrowsOnlyWhenTheTextIsTaller) {
    RenderContext context = carlito_context();
    TextBody body = text_body_of({text_paragraph("um"), text_paragraph("dois"), text_paragraph("três")});
    body.autofit = autofit::ShapeAutofit{};
    const PlacedText tall = place_text_body(context, body, {0, 0, 200, 20}, 96);
    EXPECT_TRUE(tall.grown);
    EXPECT_GT(tall.needed_height_px, 50);  // three lines and both insets (4.8 px each)
    const PlacedText roomy = place_text_body(context, body, {0, 0, 200, 300}, 96);
    EXPECT_FALSE(roomy.grown);
    EXPECT_DOUBLE_EQ(roomy.items.front().y, tall.items.front().y);  // top anchored in the box it was given
}

TEST(SlideTextBody, AnchoringColumnsAndWrapping) {
    const BoxF box{0, 0, 200, 100};
    const auto first_item = [&](const TextBody& body) {
        RenderContext context = carlito_context();
        const PlacedText placed = place_text_body(context, body, box, 96);
        EXPECT_FALSE(placed.items.empty());
        return placed.items.empty() ? GlyphPlacement{} : placed.items.front();
    };
    TextBody top = text_body_of({text_paragraph("ancorado")});
    TextBody middle = top, bottom = top, justify = top;
    middle.anchor = TextAnchor::Middle;
    bottom.anchor = TextAnchor::Bottom;
    justify.anchor = TextAnchor::Justify;
    const double y_top = first_item(top).y, y_middle = first_item(middle).y, y_bottom = first_item(bottom).y;
    EXPECT_GT(y_middle, y_top);
    EXPECT_NEAR(y_middle - y_top, (y_bottom - y_top) / 2, 1e-9);  // half the free space above
    EXPECT_DOUBLE_EQ(first_item(justify).y, y_top);

    // Column counts: 0 is one column, 40 is sixteen; a negative spacing counts as none.
    TextBody zero = top;
    zero.column_count = 0;
    EXPECT_DOUBLE_EQ(first_item(zero).x, first_item(top).x);
    TextBody forty = top;
    forty.column_count = 40;
    forty.l_ins_emu = forty.r_ins_emu = 0;
    forty.column_spacing_emu = -9525;
    RenderContext context = carlito_context();
    // Sixteen columns of 12.5 px each: the word breaks into many short lines, all in column 0
    // as long as they fit, and the text starts at the left edge.
    const PlacedText narrow = place_text_body(context, forty, {0, 0, 200, 1000}, 96);
    ASSERT_FALSE(narrow.items.empty());
    for (const GlyphPlacement& g : narrow.items) EXPECT_LT(g.x, 12.5);

    // Without wrapping a long line runs past the box instead of breaking.
    TextBody unwrapped = text_body_of({text_paragraph("uma linha bem comprida que não cabe na caixa")});
    unwrapped.wrap = TextWrap::None;
    RenderContext wide_context = carlito_context();
    const PlacedText wide = place_text_body(wide_context, unwrapped, {0, 0, 60, 100}, 96);
    ASSERT_FALSE(wide.items.empty());
    EXPECT_DOUBLE_EQ(wide.items.front().y, wide.items.back().y);  // one line
    EXPECT_GT(wide.items.back().x, 60);
}

TEST(SlideTextBody, TwoColumnsSplitTextThatDoesNotFit) {
    RenderContext context = carlito_context();
    TextBody body = text_body_of(std::vector<ParagraphInput>(6, text_paragraph("linha")));
    body.column_count = 2;
    body.t_ins_emu = body.b_ins_emu = 0;
    const PlacedText placed = place_text_body(context, body, {0, 0, 400, 60}, 96);
    double max_x = 0, first_right_y = 1e9;
    for (const GlyphPlacement& g : placed.items) {
        max_x = std::max(max_x, g.x);
        if (g.x > 200) first_right_y = std::min(first_right_y, g.y);
    }
    EXPECT_GT(max_x, 200);  // the second column starts past the middle
    EXPECT_DOUBLE_EQ(first_right_y, placed.items.front().y);  // at the same height as the first
}

TEST(SlideTextBody, NothingToPlace) {
    RenderContext no_fonts;
    const TextBody body = text_body_of({text_paragraph("texto")});
    EXPECT_TRUE(place_text_body(no_fonts, body, {0, 0, 100, 100}, 96).items.empty());
    RenderContext context = carlito_context();
    EXPECT_TRUE(place_text_body(context, body, {0, 0, 10, 100}, 96).items.empty());  // insets leave no width
    EXPECT_TRUE(place_text_body(context, body, {0, 0, 100, 0}, 96).items.empty());
    EXPECT_TRUE(place_text_body(context, text_body_of({}), {0, 0, 100, 100}, 96).items.empty());
}

}  // namespace
}  // namespace ondrel::render
