// Table shapes: the grid from column widths and row heights, spans clipped at the last edge,
// merged cells left out, and all cell text in one glyph run after the cell rectangles.
#include <gtest/gtest.h>

#include "render/slide/table_items.hpp"
#include "render/tests/slide_fixtures.hpp"

namespace ondrel::render {
namespace {

TableCell filled_cell(std::optional<std::uint32_t> col_span = std::nullopt) {
    TableCell cell;
    cell.style.fill = test::solid_fill(200, 200, 200);
    cell.col_span = col_span;
    return cell;
}

TableBody grid(std::vector<std::int64_t> widths, std::vector<std::vector<TableCell>> rows) {
    TableBody table;
    for (std::int64_t w : widths) table.columns.push_back({w});
    for (auto& cells : rows) table.rows.push_back({457200, std::move(cells)});
    return table;
}

struct CellBox {
    double x, y, w, h;
    bool operator==(const CellBox&) const = default;
};

std::vector<CellBox> cell_boxes(const std::vector<DisplayItem>& items) {
    std::vector<CellBox> out;
    for (const DisplayItem& item : items) {
        if (const auto* r = std::get_if<item::Rect>(&item)) out.push_back({r->x, r->y, r->w, r->h});
    }
    return out;
}

TEST(SlideTable, CellRectanglesFollowTheGrid) {
    TableCell merged = filled_cell();
    merged.h_merge = true;
    TableCell blank;  // no fill and no line: no rectangle
    struct Case {
        const char* name;
        TableBody table;
        std::vector<CellBox> expected;
    };
    const std::vector<Case> cases = {
        {"two by two",
         grid({914400, 914400}, {{filled_cell(), filled_cell()}, {filled_cell(), filled_cell()}}),
         {{10, 20, 96, 48}, {106, 20, 96, 48}, {10, 68, 96, 48}, {106, 68, 96, 48}}},
        {"span in the last column clipped", grid({914400, 914400}, {{filled_cell(), filled_cell(2)}}),
         {{10, 20, 96, 48}, {106, 20, 96, 48}}},
        {"span of zero is one", grid({914400, 914400}, {{filled_cell(0), filled_cell()}}),
         {{10, 20, 96, 48}, {106, 20, 96, 48}}},
        {"span across both columns", grid({914400, 914400}, {{filled_cell(2), merged}}), {{10, 20, 192, 48}}},
        {"extra cells dropped, missing ones left empty",
         grid({914400}, {{filled_cell(), filled_cell()}, {}}),
         {{10, 20, 96, 48}}},
        {"negative width counts as zero", grid({-914400, 914400}, {{filled_cell(), filled_cell()}}),
         {{10, 20, 0, 48}, {10, 20, 96, 48}}},
        {"no fill and no line", grid({914400}, {{blank}}), {}},
        {"no columns", grid({}, {{filled_cell()}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderContext context;
        context.font_collection = test::carlito_fonts();
        EXPECT_EQ(cell_boxes(table_items(c.table, 10, 20, 9525, {}, context, 96)), c.expected);
    }
}

TEST(SlideTable, CellTextGoesIntoOneRunAfterTheRectangles) {
    TableCell with_text = filled_cell();
    with_text.text = test::text_body_of({test::text_paragraph("Nome")});
    TableCell bare_text;
    bare_text.text = test::text_body_of({test::text_paragraph("Valor")});
    TableCell merged_text = with_text;
    merged_text.v_merge = true;
    RenderContext context;
    context.font_collection = test::carlito_fonts();
    const std::vector<DisplayItem> items =
        table_items(grid({914400, 914400, 914400}, {{with_text, bare_text, merged_text}}), 0, 0, 9525, {}, context, 96);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].index(), 2u);
    const auto& run = std::get<item::GlyphRun>(items[1]);
    // "Nome" and "Valor": nine glyphs, the merged cell's text left out.
    EXPECT_EQ(run.placements.size(), 9u);
    EXPECT_LT(run.placements.front().x, 96);
    EXPECT_GT(run.placements.back().x, 96);
    EXPECT_LT(run.placements.back().x, 192);

    RenderContext empty_context;
    empty_context.font_collection = test::carlito_fonts();
    const std::vector<DisplayItem> no_text = table_items(grid({914400}, {{filled_cell()}}), 0, 0, 9525, {}, empty_context, 96);
    EXPECT_EQ(no_text.size(), 1u);
}

}  // namespace
}  // namespace ondrel::render
