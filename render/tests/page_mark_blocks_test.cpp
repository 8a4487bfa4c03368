// Header and footer block lists: page fields filled per page, pictures fitted to the width,
// tables with page fields, and the height reserved for the tallest variant.
#include <gtest/gtest.h>

#include "render/layout/page_mark_blocks.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

using test::cell;
using test::cell_text;

RunInput field_run(RunFieldKind kind) {
    RunInput run;
    run.text = "?";
    run.font_family = "Carlito";
    run.field = kind;
    return run;
}

ParagraphInput page_x_of_y() {
    ParagraphInput p = test::text_paragraph("Página ");
    p.runs.push_back(field_run(RunFieldKind::Page));
    p.runs.push_back(test::text_paragraph(" de ").runs[0]);
    p.runs.push_back(field_run(RunFieldKind::NumPages));
    return p;
}

TEST(PageMarkBlocks, FieldsCarryThePageNumbers) {
    const ParagraphInput filled = substitute_page_fields(page_x_of_y(), 3, 12);
    ASSERT_EQ(filled.runs.size(), 4u);
    EXPECT_EQ(filled.runs[0].text, "Página ");
    EXPECT_EQ(filled.runs[1].text, "3");
    EXPECT_EQ(filled.runs[3].text, "12");
    EXPECT_EQ(filled.runs[1].field, RunFieldKind::Page);  // the run keeps its field
    EXPECT_EQ(substitute_page_fields(page_x_of_y(), 0, 4294967295u).runs[3].text, "4294967295");
}

TEST(PageMarkBlocks, TablesWithPageFields) {
    LayoutTable inner;
    inner.rows = {{cell({}, {CellBlock{page_x_of_y()}})}};
    LayoutTable outer;
    outer.rows = {{cell({}, {cell_text("x"), CellBlock{inner}})}};
    EXPECT_TRUE(rows_have_page_fields(outer.rows));
    EXPECT_TRUE(rows_have_page_fields(inner.rows));
    const LayoutTable plain{std::nullopt, {{cell({}, {cell_text("x")})}}};
    EXPECT_FALSE(rows_have_page_fields(plain.rows));
    // Below the drawn depth the check does not look and answers yes.
    LayoutTable deep = plain;
    for (int i = 0; i < 9; ++i) deep = LayoutTable{std::nullopt, {{cell({}, {CellBlock{deep}})}}};
    EXPECT_TRUE(rows_have_page_fields(deep.rows));

    const auto copy = substitute_page_fields_in_rows(outer.rows, 7, 9);
    const auto& nested_paragraph = std::get<ParagraphInput>(
        std::get<LayoutTable>(copy[0][0].blocks[1].content).rows[0][0].blocks[0].content);
    EXPECT_EQ(nested_paragraph.runs[1].text, "7");
    const auto& source_paragraph = std::get<ParagraphInput>(
        std::get<LayoutTable>(outer.rows[0][0].blocks[1].content).rows[0][0].blocks[0].content);
    EXPECT_EQ(source_paragraph.runs[1].text, "?");  // the source rows are unchanged
}

TEST(PageMarkBlocks, BlocksStackFromTheTop) {
    test::LayoutTables tables;
    TextLayoutContext context = tables.context();
    const std::vector<CellBlock> blocks{
        {CellImageInput{"logo", "image/png", 600, 90}},
        {test::text_paragraph("Relatório")},
        {CellImageInput{"logo", "image/jpeg", 300, 30}},
        {CellImageInput{"zero", "image/png", 0, 12}},
        {LayoutTable{std::nullopt, {{cell({}, {cell_text("célula")})}}}},
    };
    const LaidOutFrame frame = lay_out_page_mark_blocks(blocks, 400, 1, 1, context);
    ASSERT_EQ(frame.blocks.size(), 5u);
    ASSERT_EQ(frame.pictures.size(), 3u);
    const double text = frame.blocks[1].height;
    EXPECT_EQ(frame.pictures[0], (PicturePlacement{0, 0, 0, 400, 60}));
    EXPECT_EQ(frame.pictures[1], (PicturePlacement{0, 0, 60 + text, 300, 30}));  // one entry per key
    EXPECT_EQ(frame.pictures[2], (PicturePlacement{1, 0, 90 + text, 0, 12}));
    ASSERT_EQ(frame.picture_sources.entries.size(), 2u);
    const auto& first = frame.picture_sources.entries[0].bytes;
    EXPECT_EQ(std::string(first.begin(), first.end()), "image/png");
    ASSERT_FALSE(frame.rects.empty());
    EXPECT_EQ(frame.rects[0].y, 102 + text);  // the table's borders start below the pictures
    EXPECT_EQ(frame.height, 102 + text + frame.blocks[4].height);

    EXPECT_EQ(lay_out_page_mark_blocks({}, 400, 1, 1, context).height, 0);
}

TEST(PageMarkBlocks, ReservedHeightUsesTheVariantsInUse) {
    test::LayoutTables tables;
    TextLayoutContext context = tables.context();
    HeaderFooterVariants variants;
    variants[0] = {{test::text_paragraph("padrão")}};
    variants[1] = {{test::text_paragraph("primeira")}, {test::text_paragraph("página")}};
    variants[2] = {{CellImageInput{"a", "image/png", 10, 500}}};
    const double one_line = lay_out_page_mark_blocks(variants[0], 600, 1, 1, context).height;
    struct Case {
        bool first, odd_even;
        double height;
    };
    const Case cases[] = {{false, false, one_line}, {true, false, 2 * one_line}, {false, true, 500}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(max_header_footer_height(variants, c.first, c.odd_even, context, 600), c.height);
    }
    // Room for five digits: a page field reserves the width of 99999.
    HeaderFooterVariants narrow;
    ParagraphInput field;
    field.runs.push_back(field_run(RunFieldKind::Page));
    narrow[0] = {{field}};
    const std::vector<CellBlock> digits{{test::text_paragraph("99999")}};
    const double five_digits = lay_out_page_mark_blocks(digits, 12, 1, 1, context).height;
    EXPECT_DOUBLE_EQ(max_header_footer_height(narrow, false, false, context, 12), five_digits);
}

}  // namespace
}  // namespace ondrel::render
