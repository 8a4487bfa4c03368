// Breaking measured blocks into pages: forced breaks, blocks taller than a page, keep-with-next
// chains, and paragraphs split between their lines.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/layout/page_breaks.hpp"

namespace ondrel::render {
namespace {

TEST(PageBreaks, GreedyBreaksWithForcedBlocks) {
    struct Case {
        const char* what;
        std::vector<double> heights;
        double page;
        std::vector<std::uint64_t> forced;
        std::vector<PageBreak> out;
    };
    const Case cases[] = {
        {"three blocks of 40 on a page of 100", {40, 40, 40}, 100, {}, {{2, 20}}},
        {"a block taller than the page stands alone", {150, 10}, 100, {}, {{1, 0}}},
        {"a page height of 0 cuts only at forced breaks", {500, 500, 500}, 0, {2}, {{2, 0}}},
        {"a negative page height likewise", {500, 500}, -5, {}, {}},
        {"a forced break on the first block adds no page", {10, 10}, 100, {0}, {}},
        {"a forced break inside the page", {10, 10, 10}, 100, {2}, {{2, 80}}},
        {"a forced break after an empty forced block", {10, 0, 10}, 100, {1, 2}, {{1, 90}}},
        {"an empty block that is not forced counts as content", {0, 10}, 100, {1}, {{1, 100}}},
        {"negative heights count as 0", {-50, 60, 60}, 100, {}, {{2, 40}}},
        {"heights that are not numbers count as 0",
         {std::numeric_limits<double>::quiet_NaN(), 60, std::numeric_limits<double>::infinity(), 60},
         100, {}, {{3, 40}}},
        {"forced indices out of range are ignored", {10}, 100, {7}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compute_page_breaks(c.heights, c.page, c.forced), c.out) << c.what;
    }
}

std::vector<FlowUnit> units(const std::vector<double>& heights, const std::vector<int>& keep) {
    std::vector<FlowUnit> out;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        out.push_back({heights[i], false, i < keep.size() && keep[i] != 0, nullptr});
    }
    return out;
}

TEST(PageBreaks, KeepWithNextChainsMoveAndRefill) {
    struct Case {
        const char* what;
        std::vector<double> heights;
        std::vector<int> keep;
        std::vector<PageBreak> out;
    };
    const Case cases[] = {
        {"blocks 1 and 2 follow block 3", {30, 30, 30, 30}, {0, 1, 1}, {{1, 70}}},
        {"the first page keeps its first block", {60, 60}, {1}, {{1, 40}}},
        {"no flag set leaves the greedy breaks", {60, 60, 60}, {}, {{1, 40}, {2, 40}}},
        // Moving the chain must not push the end of the next page past its bottom.
        {"the next page is filled again after a move", {50, 50, 50, 50}, {0, 1}, {{1, 50}, {3, 0}}},
        {"a flag on the last block has no successor to join", {60, 30}, {0, 1}, {}},
        {"a chain longer than a page breaks where the page is full", {30, 30, 30, 30, 30}, {1, 1, 1, 1, 1},
         {{3, 10}}},
        {"a chain from the page's first block stays", {30, 30, 30, 30}, {1, 1, 1, 0}, {{3, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(break_pages(units(c.heights, c.keep), 100), c.out) << c.what;
    }
}

// A paragraph of `count` lines of height `line`, with `after` below its last line.
struct Paragraph {
    std::vector<LineBox> lines;
    double height = 0;
};

Paragraph paragraph(int count, double line, double after = 0) {
    Paragraph p;
    for (int i = 0; i < count; ++i) p.lines.push_back({line * i, line, 0, 0, 0, 0, 0, 0});
    p.height = line * count + after;
    return p;
}

TEST(PageBreaks, ParagraphsSplitBetweenLines) {
    const Paragraph ten = paragraph(10, 20);           // 200 high
    const Paragraph twelve = paragraph(12, 20, 5);     // 245 high
    const Paragraph two_tall = paragraph(2, 150);      // each line taller than the page
    struct Case {
        const char* what;
        std::vector<FlowUnit> units;
        std::vector<PageBreak> out;
    };
    const Case cases[] = {
        {"the lines that fit stay on the page",
         {{30, false, false, nullptr}, {ten.height, false, false, &ten.lines}},
         {{1, 10, 3}, {1, 0, 8}}},
        {"a paragraph taller than two pages spans three",
         {{twelve.height, false, false, &twelve.lines}},
         {{0, 0, 5}, {0, 0, 10}}},
        {"no line fits: the whole paragraph moves",
         {{90, false, false, nullptr}, {ten.height, false, false, &ten.lines}},
         {{1, 10, 0}, {1, 0, 5}}},
        {"a keep chain before an unsplit block moves with it",
         {{50, false, false, nullptr}, {40, false, true, nullptr}, {30, false, false, nullptr}},
         {{1, 50}}},
        {"a paragraph's space after may hang below the page's end",
         {{80, false, false, nullptr}, {ten.height, false, false, &ten.lines, 0}, {30, false, false, nullptr, 12}},
         {{1, 0, 1}, {1, 0, 6}}},
        {"space after that hangs still pushes the next block down",
         {{60, false, false, nullptr, 0}, {48, false, false, nullptr, 10}, {1, false, false, nullptr}},
         {{2, 0}}},
        {"a line taller than the page still takes one line per page",
         {{two_tall.height, false, false, &two_tall.lines}},
         {{0, 0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(break_pages(c.units, 100), c.out) << c.what;
    }
}

}  // namespace
}  // namespace ondrel::render
