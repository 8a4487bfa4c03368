// Paragraph and list assembly of one page: which lines continue the block before them.
#include <gtest/gtest.h>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;
using testing::line_of;

constexpr float kBody = 11;

// A line of one or more fragments (given as text and right end), starting at x0, at 11 pt.
TextLine line_at(float x0, float baseline, std::vector<std::pair<std::string, float>> pieces, float size = kBody,
                 bool bold = false) {
    TextLine line;
    float left = x0;
    for (auto& [text, right] : pieces) {
        TextFragment f = fragment(std::move(text), left, right, baseline, size);
        f.bold = bold;
        line.fragments.push_back(std::move(f));
        left = right + 3;
    }
    line.x0 = x0;
    line.x1 = line.fragments.back().right;
    line.top = line.fragments.front().top;
    line.bottom = line.fragments.front().bottom;
    line.baseline = baseline;
    line.size = size;
    return line;
}

TextLine text_line(float x0, float x1, float baseline, std::string text = "texto", float size = kBody) {
    return line_at(x0, baseline, {{std::move(text), x1}}, size);
}

// Blocks as kind letters with their line counts: "P2" a paragraph of two lines, "L1" a list item,
// "T" a table, "I" an image.
std::string shape(const std::vector<AssembledBlock>& blocks) {
    std::string out;
    for (const AssembledBlock& block : blocks) {
        if (!out.empty()) out += ' ';
        std::visit(
            [&](const auto& b) {
                using T = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<T, AssembledBlock::Paragraph>) out += "P" + std::to_string(b.lines.size());
                if constexpr (std::is_same_v<T, AssembledBlock::ListItem>) out += "L" + std::to_string(b.lines.size());
                if constexpr (std::is_same_v<T, AssembledBlock::Table>) out += "T";
                if constexpr (std::is_same_v<T, ImageBlock>) out += "I";
            },
            block.value);
    }
    return out;
}

// All items in one column, in the given order. A reference line from 72 to 540 fixes the column's
// extent unless the case brings its own lines only.
std::vector<AssembledBlock> assemble(std::vector<LayoutItem> items) {
    std::vector<ColumnAssignment> order;
    for (std::size_t i = 0; i < items.size(); ++i) order.push_back({i, 0});
    std::vector<AssembledBlock> blocks;
    assemble_blocks(items, order, 0, kBody, blocks);
    return blocks;
}

TEST(PdfBlockAssembly, LinesIntoParagraphsAndListItems) {
    struct Case {
        std::string name;
        std::vector<LayoutItem> items;
        std::string shape;
    };
    const LayoutItem image{LayoutItem::Image{{72, 200, 150, 250}, 0}};
    const LayoutItem table{LayoutItem::Table{{{72, 300, 540}, {300, 320}}, {}}};
    const Case cases[] = {
        {"two full lines 13.2 apart", {{text_line(72, 540, 100)}, {text_line(72, 400, 113.2f)}}, "P2"},
        {"two full lines 20 apart", {{text_line(72, 540, 100)}, {text_line(72, 400, 120)}}, "P1 P1"},
        {"indented 14 pt: a new paragraph", {{text_line(72, 540, 100)}, {text_line(86, 540, 113)}, {text_line(72, 540, 126)}},
         "P1 P2"},
        {"indented 13 pt: the same paragraph", {{text_line(72, 540, 100)}, {text_line(85, 540, 113)}, {text_line(72, 540, 126)}},
         "P3"},
        {"a full stop at 70% of the width", {{text_line(72, 540, 90)}, {text_line(72, 400, 100, "fim.")}, {text_line(72, 540, 113)}},
         "P2 P1"},
        {"a comma at 70% of the width", {{text_line(72, 540, 90)}, {text_line(72, 400, 100, "mais,")}, {text_line(72, 540, 113)}},
         "P3"},
        {"a comma at 50% of the width", {{text_line(72, 540, 90)}, {text_line(72, 300, 100, "mais,")}, {text_line(72, 540, 113)}},
         "P2 P1"},
        {"a bullet item with an indented continuation",
         {{line_at(72, 100, {{"\u2022", 78}, {"item", 540}})}, {text_line(90, 300, 113)}, {text_line(72, 540, 140)}},
         "L2 P1"},
        {"a line starting 3 pt left of the item's first line",
         {{line_at(72, 100, {{"\u2022", 78}, {"item", 540}})}, {text_line(69, 300, 113)}},
         "L1 P1"},
        {"a contents page with dot leaders",
         {{text_line(72, 540, 100, "Um ........ 3")}, {text_line(72, 540, 113, "Dois ........ 5")},
          {text_line(72, 540, 126, "Três ........ 9")}},
         "P1 P1 P1"},
        {"a bold line of one fragment, then normal text",
         {{line_at(72, 100, {{"Título", 540}}, kBody, true)}, {text_line(72, 540, 113)}},
         "P1 P1"},
        {"a normal line, then a bold one",
         {{text_line(72, 540, 100)}, {line_at(72, 113, {{"negrito", 540}}, kBody, true)}},
         "P2"},
        {"14 pt under 11 pt", {{text_line(72, 540, 100)}, {text_line(72, 540, 115, "maior", 14)}}, "P1 P1"},
        {"an image between two lines", {{text_line(72, 540, 100)}, image, {text_line(72, 540, 113)}}, "P1 I P1"},
        {"a table between two lines", {{text_line(72, 540, 100)}, table, {text_line(72, 540, 113)}}, "P1 T P1"},
        {"a bullet at 13 pt is no list item", {{line_at(72, 100, {{"\u2022", 78}, {"item", 540}}, 13)}}, "P1"},
        {"a lone marker is no list item", {{line_at(72, 100, {{"1.", 80}})}}, "P1"},
        {"a numbered item, then a bullet item",
         {{line_at(72, 100, {{"1.", 80}, {"um", 540}})}, {line_at(72, 113, {{"\u2022", 78}, {"dois", 540}})}},
         "L1 L1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shape(assemble(c.items)), c.shape) << c.name;
    }
}

TEST(PdfBlockAssembly, ListItemAndImageFields) {
    std::vector<LayoutItem> items{{line_at(75, 100, {{"a)", 85}, {"item", 540}})},
                                  {LayoutItem::Image{{72, 200, 150, 250}, 3}}};
    std::vector<ColumnAssignment> order{{0, 0}, {1, 0}};
    std::vector<AssembledBlock> blocks;
    assemble_blocks(items, order, 7, kBody, blocks);
    ASSERT_EQ(blocks.size(), 2u);
    const auto& item = std::get<AssembledBlock::ListItem>(blocks[0].value);
    EXPECT_EQ(item.marker_x, 75);
    EXPECT_TRUE(item.ordered);
    const auto& image = std::get<ImageBlock>(blocks[1].value);
    EXPECT_EQ(image.page_index, 7u);
    EXPECT_EQ(image.image_index, 3u);
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(image.height, 100);
}

TEST(PdfBlockAssembly, ColumnsKeepTheirOwnBlocks) {
    // Two columns read one after the other: the right column's first line does not continue the
    // left column's last line, however well it lines up.
    std::vector<LayoutItem> items{{text_line(72, 290, 100)}, {text_line(72, 290, 113)},
                                  {text_line(310, 540, 100)}, {text_line(310, 540, 113)}};
    std::vector<ColumnAssignment> order{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    std::vector<AssembledBlock> blocks;
    assemble_blocks(items, order, 0, kBody, blocks);
    EXPECT_EQ(shape(blocks), "P2 P2");
}

}  // namespace
}  // namespace ondrel::docs::pdf
