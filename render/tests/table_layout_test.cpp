// Table layout: column widths from the cells, shrinking, spans, cell contents, borders, fills,
// nesting depth and the cell text regions.
#include <gtest/gtest.h>

#include "render/layout/laid_out_block.hpp"
#include "render/layout/table_layout.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

using test::cell;
using test::cell_text;

class TableLayoutTest : public ::testing::Test {
protected:
    std::vector<TableRowLayout> rows(const std::vector<LayoutTableRow>& table, double width,
                                     ResolvedMargins margins = {}) {
        TextLayoutContext context = tables.context();
        return layout_table_rows(table, margins, width, context, images, 0);
    }
    TableBlock block(const std::vector<LayoutTableRow>& table, double width, std::uint64_t depth = 0) {
        TextLayoutContext context = tables.context();
        return layout_table_block(table, {}, context, width, images, depth);
    }
    test::LayoutTables tables;
    ImageTable images;
};

// The x and width of every cell's top border, which is drawn across the cell.
std::vector<std::pair<double, double>> cell_spans(const TableRowLayout& row) {
    std::vector<std::pair<double, double>> out;
    for (const FillRect& b : row.borders) {
        if (b.y == 0 && b.height == 1.0 && b.width > 1.0) out.emplace_back(b.x, b.width);
    }
    return out;
}

TEST_F(TableLayoutTest, ColumnWidthsFromCells) {
    const auto c = [](std::optional<double> w, std::optional<std::uint32_t> span = std::nullopt) {
        LayoutTableCell out = cell(w);
        out.column_span = span;
        return out;
    };
    struct Case {
        const char* what;
        std::vector<LayoutTableRow> table;
        double width;
        std::vector<std::pair<double, double>> first_row;
    };
    const Case cases[] = {
        {"a later row does not override a width", {{c(100), c({})}, {c(50), c(80)}}, 400, {{0, 100}, {100, 80}}},
        {"free columns share the room", {{c({}), c({}), c({})}}, 300, {{0, 100}, {100, 100}, {200, 100}}},
        {"a table wider than the room shrinks", {{c(300), c(300)}}, 400, {{0, 200}, {200, 200}}},
        {"a span covers the widths of its columns", {{c(50), c({}, 3)}, {c(100), c(100)}}, 400, {{0, 50}, {50, 350}}},
        {"columns stop at 1024", {{c({}, 2000), c(10)}}, 1024, {{0, 1024}}},
        {"zero and negative widths leave the column free", {{c(0), c(-5)}}, 300, {{0, 150}, {150, 150}}},
        {"span 0 counts as 1", {{c(70, 0), c(30)}}, 400, {{0, 70}, {70, 30}}},
    };
    for (const Case& k : cases) {
        const auto laid = rows(k.table, k.width);
        ASSERT_FALSE(laid.empty()) << k.what;
        EXPECT_EQ(cell_spans(laid[0]), k.first_row) << k.what;
    }
}

TEST_F(TableLayoutTest, EmptyTablesGiveNoRows) {
    EXPECT_TRUE(rows({}, 400).empty());
    EXPECT_TRUE(rows({{}, {}}, 400).empty());
    EXPECT_EQ(block({}, 400).block.height, 0);
}

TEST_F(TableLayoutTest, RowHeightsAndEmptyRows) {
    const ResolvedMargins margins{3, 4, 7.2, 7.2};
    const auto laid = rows({{cell({})}, {}, {cell({}, {cell_text("texto")})}}, 300, margins);
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_EQ(laid[0].height, 7);  // an empty cell is its margins high
    EXPECT_EQ(laid[1].height, 7);  // so is a row without cells between others
    EXPECT_GT(laid[2].height, 7 + 16);
}

TEST_F(TableLayoutTest, PicturesShrinkToTheContentWidth) {
    LayoutTableCell pictures = cell(114.4);  // content width 100
    pictures.blocks.push_back({CellImageInput{"big", "image/png", 400, 200}});
    pictures.blocks.push_back({CellImageInput{"small", "image/jpeg", 50, 50}});
    const auto laid = rows({{pictures}}, 500);
    ASSERT_EQ(laid[0].pictures.size(), 2u);
    EXPECT_EQ(laid[0].pictures[0], (PicturePlacement{0, 7.2, 0, 100, 50}));
    EXPECT_EQ(laid[0].pictures[1], (PicturePlacement{1, 7.2, 50, 50, 50}));
    EXPECT_EQ(laid[0].height, 100);
    ASSERT_EQ(images.entries.size(), 2u);
    EXPECT_EQ(images.entries[1].key, "small");
    EXPECT_EQ(std::string(images.entries[1].bytes.begin(), images.entries[1].bytes.end()), "image/jpeg");
    EXPECT_TRUE(laid[0].cell_regions.empty());  // no paragraph, no text region
}

TEST_F(TableLayoutTest, BordersAndFills) {
    const Rgba grey{128, 128, 128, 255}, red{255, 0, 0, 255};
    LayoutTableCell none = cell(100);
    none.borders = CellBorderSet{};
    LayoutTableCell thin = cell(100);
    thin.borders = CellBorderSet{CellBorderSide{0.25, red}, std::nullopt, std::nullopt, CellBorderSide{}};
    thin.fill = red;
    LayoutTableCell suppressed = cell(100);
    suppressed.top_border_suppressed = true;
    const auto laid = rows({{none, thin, suppressed}}, 300, {10, 10, 0, 0});
    const double h = 20;
    const std::vector<FillRect> borders{
        {100, 0, 100, 1, red},          // thin top, 0.25 drawn 1 wide
        {199, 0, 1, h, grey},           // present right side without width or colour
        {200, h - 1, 100, 1, grey},     // the suppressed cell keeps its other sides
        {200, 0, 1, h, grey},
        {299, 0, 1, h, grey},
    };
    EXPECT_EQ(laid[0].borders, borders);
    EXPECT_EQ(laid[0].fills, (std::vector<FillRect>{{100, 0, 100, h, red}}));
}

TEST_F(TableLayoutTest, StackedFillsPrecedeBorders) {
    LayoutTableCell filled = cell(100, {cell_text("a")});
    filled.fill = Rgba{1, 2, 3, 255};
    const TableBlock stacked = block({{filled}, {filled}}, 300);
    ASSERT_EQ(stacked.rects.size(), 2u + 8u);
    EXPECT_EQ(stacked.rects[0].color, (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(stacked.rects[1].color, (Rgba{1, 2, 3, 255}));
    EXPECT_GT(stacked.rects[1].y, 0);  // the second row's fill moved down by the first row
    ASSERT_EQ(stacked.cell_regions.size(), 2u);
    EXPECT_EQ(stacked.cell_regions[1].row, 1u);
    EXPECT_EQ(stacked.cell_regions[1].y, stacked.rects[1].y);
    EXPECT_EQ(stacked.block.height, 2 * stacked.rects[1].y);
}

// A table nested `levels` deep, the innermost holding one word.
LayoutTable nested(int levels) {
    LayoutTable table;
    table.rows = {{cell({}, {cell_text("fundo")})}};
    for (int i = 1; i < levels; ++i) {
        LayoutTable outer;
        outer.rows = {{cell({}, {CellBlock{table}})}};
        table = std::move(outer);
    }
    return table;
}

TEST_F(TableLayoutTest, NestingStopsAtTheDepthLimit) {
    // Nine levels (depths 0 to 8) are drawn; a tenth is dropped.
    const TableBlock nine = block(nested(9).rows, 600);
    const TableBlock ten = block(nested(10).rows, 600);
    EXPECT_FALSE(nine.block.glyphs.empty());
    EXPECT_TRUE(ten.block.glyphs.empty());
    EXPECT_EQ(nine.cell_regions.size(), 0u);  // nested cells make no region in the outer table
    const TableBlock twenty = block(nested(20).rows, 600);
    EXPECT_TRUE(twenty.block.glyphs.empty());
}

TEST(LaidOutBlocks, AppendMovesGlyphsRectanglesAndPictures) {
    LaidOutBlock to;
    to.height = 5;
    to.glyphs.push_back({1, 1, 7, 0, 0});
    LaidOutBlock from;
    from.glyphs.push_back({2, 3, 9, 1, 4});
    from.rects.push_back({0, 0, 10, 10, Rgba{1, 1, 1, 1}});
    from.shading_rects.push_back({1, 1, 5, 5, Rgba{2, 2, 2, 2}});
    from.images.push_back({"id", "image/png", 4, 4, 8, 8, 0, 0});
    from.lines.push_back({});
    from.height = 99;
    append_laid_out_block(to, from, 10, 20);
    ASSERT_EQ(to.glyphs.size(), 2u);
    EXPECT_EQ(to.glyphs[1].x, 12);
    EXPECT_EQ(to.glyphs[1].y, 23);
    EXPECT_EQ(to.glyphs[1].glyph_index, 9u);
    EXPECT_EQ(to.rects, (std::vector<FillRect>{{10, 20, 10, 10, Rgba{1, 1, 1, 1}}}));
    EXPECT_EQ(to.shading_rects, (std::vector<FillRect>{{11, 21, 5, 5, Rgba{2, 2, 2, 2}}}));
    ASSERT_EQ(to.images.size(), 1u);
    EXPECT_EQ(to.images[0].x, 14);
    EXPECT_EQ(to.images[0].y, 24);
    EXPECT_EQ(to.height, 5);  // the destination keeps its height and lines
    EXPECT_TRUE(to.lines.empty());
}

}  // namespace
}  // namespace ondrel::render
