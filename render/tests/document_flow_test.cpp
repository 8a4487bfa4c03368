// The document flow: measuring blocks into placed blocks, sections and page groups, blank pages
// for odd and even starts, table pieces, paragraphs split at page bottoms, and bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <set>

#include "render/layout/document_flow.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

constexpr std::int64_t emu_per_px = 9525;

class DocumentFlowTest : public ::testing::Test {
protected:
    FlowResult flow(const std::vector<LayoutBlock>& blocks, const std::vector<LayoutSection>& sections = {},
                    const std::vector<HeaderFloat>& floats = {}) {
        TextLayoutContext context = tables.context();
        return flow_document(blocks, sections, 96, HeaderFooterSources{}, floats, context);
    }
    test::LayoutTables tables;
};


// A placeholder of a known height, the simplest block to paginate.
LayoutBlock box(double height) { return block::PlaceholderBox{height}; }

LayoutSection section(std::uint64_t first, std::uint8_t kind, std::int64_t width_px = 794) {
    LayoutSection s;
    s.first_block = first;
    s.break_kind = kind;
    s.setup.page_width = width_px * emu_per_px;
    return s;
}

TEST_F(DocumentFlowTest, EmptyDocumentHasOnePage) {
    const FlowResult r = flow({});
    EXPECT_EQ(r.page_first_item, std::vector<std::uint64_t>{0});
    EXPECT_EQ(r.page_section, std::vector<std::uint64_t>{0});
    EXPECT_TRUE(r.placed_blocks.empty());
    ASSERT_EQ(r.section_geometry.size(), 1u);  // the default A4 section
    EXPECT_NEAR(r.section_geometry[0].body_height, 971.35, 0.005);
}

TEST_F(DocumentFlowTest, PageBreaks) {
    const FlowResult trailing = flow({box(10), block::PageBreak{}});
    EXPECT_EQ(trailing.placed_blocks.size(), 2u);
    EXPECT_TRUE(trailing.forced_page_breaks.empty());
    EXPECT_EQ(trailing.page_first_item.size(), 1u);

    const FlowResult inner = flow({box(10), block::PageBreak{}, box(10), block::PageBreak{}, block::PageBreak{}, box(5)});
    // Two breaks in a row leave no empty page between them.
    EXPECT_EQ(inner.page_first_item, (std::vector<std::uint64_t>{0, 2, 4}));
}

TEST_F(DocumentFlowTest, ExplicitBreaksInsideAParagraph) {
    block::Paragraph p;
    for (int line = 0; line < 10; ++line) {
        RunInput run = test::text_paragraph("linha " + std::to_string(line)).runs[0];
        run.line_break = line != 2 && line != 6;
        run.column_break = line == 2 || line == 6;
        p.paragraph.runs.push_back(run);
    }
    const FlowResult r = flow({p});
    ASSERT_EQ(r.placed_blocks.size(), 3u);
    EXPECT_EQ(r.placed_blocks[0].lines.size(), 3u);
    EXPECT_EQ(r.placed_blocks[1].lines.size(), 4u);
    EXPECT_EQ(r.page_first_item, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(r.source_block, (std::vector<std::uint64_t>{0, 0, 0}));

    // In a section of two columns the breaks begin columns: the second column, then a new page.
    LayoutSection two = section(0, next_page_break);
    two.setup.columns = ColumnSettings{};
    two.setup.columns->count = 2;
    const FlowResult columns = flow({p}, {two});
    EXPECT_EQ(columns.page_first_item.size(), 2u);
    ASSERT_EQ(columns.placements.size(), columns.placed_blocks.size());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> page_and_column;
    for (std::uint64_t k = 0; k < columns.placed_blocks.size(); ++k) {
        const std::uint64_t page =
            std::upper_bound(columns.page_first_item.begin(), columns.page_first_item.end(), k) -
            columns.page_first_item.begin() - 1;
        if (k == 0 || columns.source_block[k] != columns.source_block[k - 1] || columns.placements[k].y == 0) {
            page_and_column.emplace_back(page, columns.placements[k].column);
        }
    }
    EXPECT_EQ(page_and_column, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}, {0, 1}, {1, 0}}));
}

// Text columns: a paragraph longer than a column continues in the next column from the line
// where the first is full; a section followed on its page by a continuous one is balanced; in
// columns of different widths a paragraph that lands in the narrow one takes its narrow layout.
TEST_F(DocumentFlowTest, ParagraphsFlowThroughColumns) {
    std::string words;
    for (int w = 0; w < 1200; ++w) words += "palavra" + std::to_string(w) + " ";
    LayoutSection two = section(0, next_page_break);
    two.setup.columns = ColumnSettings{};
    two.setup.columns->count = 2;
    two.setup.columns->spacing = 457200;
    const FlowResult long_text = flow({test::text_block(words)}, {two});
    const double body = long_text.section_geometry[0].body_height;
    double column_fill[2] = {0, 0};
    for (std::uint64_t k = 0; k < long_text.page_first_item[1]; ++k) {
        const BlockPlacement& at = long_text.placements[k];
        column_fill[at.column] = std::max(column_fill[at.column], at.y + long_text.placed_blocks[k].height);
        EXPECT_EQ(long_text.placed_blocks[k].lines.size(), 1u);
    }
    const double line = long_text.placed_blocks[0].height;
    EXPECT_GT(column_fill[0], body - line);
    EXPECT_GT(column_fill[1], body - line);
    EXPECT_LE(column_fill[0], body + 0.5);

    // Ten lines then a continuous section: five lines per column, the next section below them.
    ParagraphInput lines = test::text_paragraph("");
    lines.runs.clear();
    for (int l = 0; l < 10; ++l) {
        RunInput run = test::text_paragraph("linha").runs[0];
        run.line_break = l < 9;
        lines.runs.push_back(run);
    }
    LayoutSection after = section(1, continuous_break);
    const FlowResult balanced = flow({block::Paragraph{lines}, test::text_block("depois")}, {two, after});
    ASSERT_EQ(balanced.placements.size(), 11u);
    EXPECT_EQ(balanced.placements[4].column, 0u);
    EXPECT_EQ(balanced.placements[5], (BlockPlacement{1, 0}));
    EXPECT_EQ(balanced.placements[10].column, 0u);
    EXPECT_NEAR(balanced.placements[10].y, 5 * balanced.placed_blocks[0].height, 1e-6);
    EXPECT_EQ(balanced.page_first_item.size(), 1u);

    // Columns of 300 and 200 px: the paragraph that starts the narrow column is laid out at 200.
    LayoutSection unequal = section(0, next_page_break);
    unequal.setup.columns = ColumnSettings{};
    unequal.setup.columns->count = 2;
    unequal.setup.columns->explicit_widths = true;
    unequal.setup.columns->widths = {300 * emu_per_px, 200 * emu_per_px};
    unequal.setup.columns->spacings = {20 * emu_per_px};
    unequal.setup.page_width = (300 + 200 + 20) * emu_per_px + 2 * unequal.setup.margin_left;
    std::string medium;
    for (int w = 0; w < 60; ++w) medium += "palavra" + std::to_string(w) + " ";
    std::vector<LayoutBlock> blocks;
    for (int i = 0; i < 40; ++i) blocks.push_back(test::text_block(medium));
    const FlowResult narrow = flow(blocks, {unequal});
    std::size_t wide_lines = 0, narrow_lines = 0;
    for (std::uint64_t k = 0; k < narrow.placed_blocks.size(); ++k) {
        std::size_t& lines_of = narrow.placements[k].column == 0 ? wide_lines : narrow_lines;
        lines_of = std::max(lines_of, narrow.placed_blocks[k].lines.size());
    }
    EXPECT_GT(wide_lines, 0u);
    EXPECT_GT(narrow_lines, wide_lines);
}

TEST_F(DocumentFlowTest, SectionsFormPageGroups) {
    const std::vector<LayoutBlock> blocks{box(10), box(10), box(10)};
    struct Case {
        const char* what;
        std::vector<LayoutSection> sections;
        std::vector<std::uint64_t> first_items;
        std::vector<std::uint64_t> page_sections;
    };
    const Case cases[] = {
        {"a continuous section of the same size continues the page",
         {section(0, 0), section(1, continuous_break)}, {0}, {0}},
        {"a continuous section one pixel wider starts a page",
         {section(0, 0), section(1, continuous_break, 795)}, {0, 1}, {0, 1}},
        {"a next-page section", {section(0, 0), section(2, next_page_break)}, {0, 2}, {0, 1}},
        {"an odd-page section after one page needs a blank page",
         {section(0, 0), section(1, odd_page_break)}, {0, 1, 1}, {0, 0, 1}},
        {"an even-page section after one page needs none",
         {section(0, 0), section(1, even_page_break)}, {0, 1}, {0, 1}},
        {"an empty section after earlier pages adds no page",
         {section(0, 0), section(3, odd_page_break)}, {0}, {0}},
        {"sections out of order are entered in list order",
         {section(0, 0), section(2, next_page_break), section(1, next_page_break)}, {0, 2}, {0, 2}},
        {"blocks before the first section are on no page", {section(2, 0)}, {2}, {0}},
    };
    for (const Case& c : cases) {
        const FlowResult r = flow(blocks, c.sections);
        EXPECT_EQ(r.page_first_item, c.first_items) << c.what;
        EXPECT_EQ(r.page_section, c.page_sections) << c.what;
    }
}

TEST_F(DocumentFlowTest, OddAndEvenStartsAfterSeveralPages) {
    // Three pages of body, then an odd-page section: page 4 is blank, the section starts on 5.
    const std::vector<LayoutBlock> blocks{box(900), box(900), box(900), box(10), box(10)};
    const FlowResult odd = flow(blocks, {section(0, 0), section(3, odd_page_break)});
    EXPECT_EQ(odd.page_first_item, (std::vector<std::uint64_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(odd.page_section, (std::vector<std::uint64_t>{0, 0, 0, 0, 1}));
    const FlowResult two = flow({box(900), box(900), box(10)}, {section(0, 0), section(2, odd_page_break)});
    EXPECT_EQ(two.page_first_item, (std::vector<std::uint64_t>{0, 1, 2}));
    const FlowResult even = flow(blocks, {section(0, 0), section(3, even_page_break)});
    EXPECT_EQ(even.page_first_item, (std::vector<std::uint64_t>{0, 1, 2, 3}));
}

TEST_F(DocumentFlowTest, KeepWithNextChains) {
    // The heading keeps with the box that does not fit after it.
    const FlowResult r = flow({box(900), test::text_block("Título", true), box(200)});
    EXPECT_EQ(r.page_first_item, (std::vector<std::uint64_t>{0, 1}));
    const FlowResult loose = flow({box(900), test::text_block("Título"), box(200)});
    EXPECT_EQ(loose.page_first_item, (std::vector<std::uint64_t>{0, 2}));
    // Every paragraph kept with the next: the chain cannot fit any page, so pages fill as usual.
    std::vector<LayoutBlock> kept, plain;
    for (int i = 0; i < 200; ++i) {
        kept.push_back(test::text_block("linha " + std::to_string(i), true));
        plain.push_back(test::text_block("linha " + std::to_string(i)));
    }
    const FlowResult chain = flow(kept);
    EXPECT_EQ(chain.page_first_item, flow(plain).page_first_item);
    EXPECT_GT(chain.page_first_item.size(), 1u);
}

TEST_F(DocumentFlowTest, PicturesFitTheColumn) {
    struct Case {
        const char* what;
        block::Image image;
        ImagePlacement placement;
    };
    const auto image = [](double w, double h, std::uint8_t align, double right = 0) {
        block::Image i;
        i.key = "foto";
        i.width = w;
        i.height = h;
        i.alignment = align;
        i.indent_right = right;
        return i;
    };
    LayoutSection narrow = section(0, 0);
    narrow.setup.page_width = (600 + 2 * 75) * emu_per_px;
    narrow.setup.margin_left = narrow.setup.margin_right = 75 * emu_per_px;
    const Case cases[] = {
        {"right aligned with a right indent", image(100, 50, 2, 20), {100, 50, 0, 480}},
        {"alignment unset centres", image(100, 50, 4), {100, 50, 0, 250}},
        {"centred between the indents", image(100, 50, 1, 100), {100, 50, 0, 200}},
        {"wider than the column shrinks", image(800, 400, 0), {600, 300, 0, 0}},
        {"0 px wide keeps its size", image(0, 40, 4), {0, 40, 0, 300}},
    };
    for (const Case& c : cases) {
        const FlowResult r = flow({c.image}, {narrow});
        ASSERT_EQ(r.image_placements.count(0), 1u) << c.what;
        const ImagePlacement& p = r.image_placements.at(0);
        EXPECT_DOUBLE_EQ(p.width, c.placement.width) << c.what;
        EXPECT_DOUBLE_EQ(p.height, c.placement.height) << c.what;
        EXPECT_DOUBLE_EQ(p.x, c.placement.x) << c.what;
        EXPECT_DOUBLE_EQ(r.placed_blocks[0].height, c.placement.height) << c.what;
    }
}

// Rows of 20 px: empty cells between top and bottom cell margins of 10.
block::Table table(std::size_t rows, std::uint64_t header_rows, double first_row = 20) {
    block::Table t;
    t.table.margins = CellMargins{10, 10, 0, 0};
    for (std::size_t r = 0; r < rows; ++r) {
        LayoutTableCell c = test::cell(100);
        if (r == 0 && first_row != 20) c.blocks.push_back({CellImageInput{"alto", "image/png", 10, first_row - 20}});
        t.table.rows.push_back({c});
    }
    t.header_rows = header_rows;
    return t;
}

std::vector<double> heights(const FlowResult& r) { return r.block_heights; }

TEST_F(DocumentFlowTest, TablesBreakBetweenRows) {
    struct Case {
        const char* what;
        block::Table table;
        std::vector<double> pieces;
    };
    const Case cases[] = {
        {"60 rows with a header row repeat it", table(60, 1), {960, 260}},
        {"a header taller than the body is not repeated", table(3, 1, 1000), {1020, 20}},
        {"a table that fits is one piece", table(10, 1), {200}},
        {"a table without rows is one empty piece", table(0, 1), {0}},
        {"more header rows than rows", table(2, 5), {40}},
    };
    for (const Case& c : cases) {
        const FlowResult r = flow({c.table});
        EXPECT_EQ(heights(r), c.pieces) << c.what;
        EXPECT_EQ(r.page_first_item.size(), c.pieces.size()) << c.what;
    }
    // Each piece draws its own borders: the repeated header row's top border starts the piece.
    const FlowResult r = flow({table(60, 1)});
    ASSERT_EQ(r.table_rects.count(1), 1u);
    EXPECT_EQ(r.table_rects.at(1).front().y, 0);
    EXPECT_EQ(r.table_rects.at(1).size(), 13u * 4u);
}

TEST_F(DocumentFlowTest, AnchoredObjectsTakeRoomOnlyWhenWrappedTopAndBottom) {
    block::Drawing square;
    square.anchor.wrap = 1;
    square.anchor.cx = 100 * emu_per_px;
    square.anchor.cy = 50 * emu_per_px;
    block::Drawing turned = square;
    turned.anchor.wrap = wrap_top_and_bottom;
    turned.anchor.rotation = 5400000;
    block::Drawing spaced = turned;
    spaced.anchor.rotation = 0;
    spaced.anchor.distance_top = 10 * emu_per_px;
    spaced.anchor.distance_bottom = -10 * emu_per_px;
    block::TextBox text_box;
    text_box.anchor = spaced.anchor;
    text_box.paragraphs = {test::text_paragraph("caixa"), test::text_paragraph("de texto")};
    const FlowResult r = flow({square, turned, spaced, text_box});
    ASSERT_EQ(r.block_heights.size(), 4u);
    EXPECT_EQ(r.block_heights[0], 0);
    EXPECT_NEAR(r.block_heights[1], 100, 1e-9);
    EXPECT_NEAR(r.block_heights[2], 60, 1e-9);
    EXPECT_NEAR(r.block_heights[3], 60, 1e-9);
    EXPECT_EQ(r.anchored_objects.at(3).image, text_box_image);
    const TextBoxLayout& laid = r.text_boxes.at(3);
    ASSERT_EQ(laid.paragraphs.size(), 2u);
    EXPECT_EQ(laid.paragraphs[1].y, laid.paragraphs[0].block.height);
    EXPECT_EQ(laid.text_height, laid.paragraphs[0].block.height + laid.paragraphs[1].block.height);
}

// Words of a paragraph that takes `lines` lines at the default width.
std::string words(int lines) {
    std::string out;
    for (int i = 0; i < lines * 14; ++i) out += "palavra" + std::to_string(i % 10) + " ";
    return out;
}

TEST_F(DocumentFlowTest, ParagraphsSplitAtThePageBottomAndAreLaidOutOnce) {
    std::vector<LayoutBlock> blocks;
    std::size_t glyphs_in = 0;
    for (int i = 0; i < 40; ++i) blocks.push_back(test::text_block(words(1 + (i * 7) % 23)));
    blocks.push_back(test::text_block(words(150)));  // taller than two pages
    const FlowResult r = flow(blocks);
    EXPECT_EQ(r.paragraph_layouts, blocks.size());
    for (const LaidOutBlock& b : r.placed_blocks) glyphs_in += b.glyphs.size();
    // Splitting loses no glyph: the same paragraphs laid out on their own give as many.
    std::size_t glyphs_alone = 0;
    TextLayoutContext context = tables.context();
    for (const LayoutBlock& b : blocks) {
        glyphs_alone += layout_paragraphs(std::get<block::Paragraph>(b).paragraph, context,
                                          r.section_geometry[0].first_column_width, {})
                            .glyphs.size();
    }
    EXPECT_EQ(glyphs_in, glyphs_alone);
    const double body = r.section_geometry[0].body_height;
    const double line = r.placed_blocks[0].lines[0].height;
    for (std::size_t p = 0; p < r.page_first_item.size(); ++p) {
        const std::uint64_t end = p + 1 < r.page_first_item.size() ? r.page_first_item[p + 1] : r.placed_blocks.size();
        const double used = std::accumulate(r.block_heights.begin() + r.page_first_item[p],
                                            r.block_heights.begin() + end, 0.0);
        EXPECT_LE(used, body + 1e-9) << "page " << p;
        if (p + 1 < r.page_first_item.size()) {
            EXPECT_GT(used, body - line) << "page " << p;
        }
    }
    std::set<std::uint64_t> pages_of_last;
    for (std::size_t p = 0; p < r.page_first_item.size(); ++p) {
        const std::uint64_t end = p + 1 < r.page_first_item.size() ? r.page_first_item[p + 1] : r.placed_blocks.size();
        for (std::uint64_t k = r.page_first_item[p]; k < end; ++k) {
            if (r.source_block[k] == blocks.size() - 1) pages_of_last.insert(p);
        }
    }
    EXPECT_GE(pages_of_last.size(), 3u);
}

TEST_F(DocumentFlowTest, ManyEmptyParagraphsInLinearTime) {
    const auto paginate = [&](std::size_t n) {
        std::vector<LayoutBlock> blocks(n, LayoutBlock{block::Paragraph{}});
        const auto start = std::chrono::steady_clock::now();
        const FlowResult r = flow(blocks);
        EXPECT_EQ(r.placed_blocks.size(), n);
        EXPECT_FALSE(r.cut);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double small = paginate(10000);
    const double large = paginate(100000);
    EXPECT_LT(large, 30 * small + 0.5);
}

TEST_F(DocumentFlowTest, PagesStopAtTheLimit) {
    std::vector<LayoutBlock> blocks;
    blocks.reserve(2 * (max_document_pages + 5));
    for (std::uint64_t i = 0; i < max_document_pages + 5; ++i) {
        blocks.push_back(box(1));
        blocks.push_back(block::PageBreak{});
    }
    const FlowResult r = flow(blocks);
    EXPECT_TRUE(r.cut);
    EXPECT_EQ(r.page_first_item.size(), max_document_pages);
    // What follows the last page is dropped rather than drawn on it.
    EXPECT_EQ(r.placed_blocks.size(), r.page_first_item.back() + 2);
}

TEST_F(DocumentFlowTest, HeaderPictureIds) {
    HeaderFloat a, b;
    a.id = 0;
    b.id = 5;
    b.key = "b";
    const FlowResult r = flow({}, {}, {a, b, b});
    EXPECT_EQ(r.header_image_base, 6u);
    ASSERT_EQ(r.header_float_images.size(), 2u);
    EXPECT_EQ(r.header_float_images[1].index, 5u);
    EXPECT_EQ(flow({}).header_image_base, 0u);
}

}  // namespace
}  // namespace ondrel::render
