// Line building: glued bullets split off, baseline grouping, superscripts and subscripts folded into
// their line, lines cut at wide gaps unless the left piece is a list marker.
#include <gtest/gtest.h>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;

// Each line as its fragments' texts joined by "|".
std::vector<std::string> fragment_texts_by_line(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) {
        std::string text;
        for (const TextFragment& f : line.fragments) text += (text.empty() ? "" : "|") + f.text;
        out.push_back(text);
    }
    return out;
}

// A fragment with an explicit box, for the superscript cases.
TextFragment boxed_fragment(std::string text, float left, float right, float top, float baseline, float bottom,
                            float size) {
    TextFragment f = fragment(std::move(text), left, right, baseline, size);
    f.top = top;
    f.bottom = bottom;
    return f;
}

TEST(PdfTextLines, GroupingFoldingAndCutting) {
    struct Case {
        std::string name;
        std::vector<TextFragment> fragments;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty input", {}, {}},
        {"a glued bullet and its word", {fragment("\u2022 Item", 100, 160, 50)}, {"\u2022|Item"}},
        {"a bullet followed by spaces stays whole", {fragment("\u2022   ", 100, 140, 50)}, {"\u2022   "}},
        {"a glued square bullet", {fragment("\u25AAPonto", 100, 160, 50)}, {"\u25AA|Ponto"}},
        {"a hyphen is no glued bullet", {fragment("-Item", 100, 150, 50)}, {"-Item"}},
        {"baselines 4.5 apart share a line", {fragment("b", 20, 30, 104.5f), fragment("a", 0, 10, 100)}, {"a|b"}},
        {"baselines 4.6 apart do not", {fragment("b", 20, 30, 104.6f), fragment("a", 0, 10, 100)}, {"a", "b"}},
        {"size 0.5 counts as 1: 0.45 apart share",
         {fragment("a", 0, 1, 100, 0.5f), fragment("b", 2, 3, 100.45f, 0.5f)},
         {"a|b"}},
        {"size 0.5 counts as 1: 0.5 apart do not",
         {fragment("a", 0, 1, 100, 0.5f), fragment("b", 2, 3, 100.5f, 0.5f)},
         {"a", "b"}},
        {"a 6-point superscript folds into the next line",
         {boxed_fragment("Texto", 100, 150, 100, 109, 112, 12), boxed_fragment("1", 150, 153, 99.5f, 104, 105.5f, 6)},
         {"Texto|1"}},
        {"a 10-point one stays apart",
         {boxed_fragment("Texto", 100, 150, 100, 109, 112, 12), boxed_fragment("1", 150, 155, 96.5f, 104, 106.5f, 10)},
         {"1", "Texto"}},
        {"a subscript folds into the previous line",
         {boxed_fragment("H", 100, 110, 100, 109, 112, 12), boxed_fragment("2", 110, 113, 108.5f, 112, 113.5f, 6),
          boxed_fragment("O", 113, 123, 100, 109, 112, 12)},
         {"H|2|O"}},
        {"a small line beyond the large line's reach stays",
         {boxed_fragment("Texto", 100, 150, 100, 109, 112, 12), boxed_fragment("1", 200, 203, 99.5f, 104, 105.5f, 6)},
         {"1", "Texto"}},
        {"columns 20 apart at size 10 cut",
         {fragment("direita", 100, 150, 50), fragment("esquerda", 0, 80, 50)},
         {"esquerda", "direita"}},
        {"columns 10 apart at size 10 join",
         {fragment("direita", 90, 150, 50), fragment("esquerda", 0, 80, 50)},
         {"esquerda|direita"}},
        {"a numbering marker keeps its distant text",
         {fragment("1.", 0, 8, 50), fragment("Primeiro", 48, 100, 50)},
         {"1.|Primeiro"}},
        {"a word and a distant amount cut",
         {fragment("Total", 0, 30, 50), fragment("12,50", 70, 100, 50)},
         {"Total", "12,50"}},
        {"a marker keeps only its first neighbour",
         {fragment("a)", 0, 8, 50), fragment("texto", 48, 80, 50), fragment("valor", 120, 150, 50)},
         {"a)|texto", "valor"}},
        {"lines top to bottom, pieces left to right",
         {fragment("d", 100, 110, 80), fragment("c", 0, 10, 80), fragment("b", 100, 110, 60), fragment("a", 0, 10, 60)},
         {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fragment_texts_by_line(build_text_lines(c.fragments)), c.lines) << c.name;
    }
}

TEST(PdfTextLines, GluedBulletsShareTheWidthByCharacter) {
    const auto lines = build_text_lines({fragment("\u2022 Item", 100, 160, 50)});
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].fragments.size(), 2u);
    EXPECT_EQ(lines[0].fragments[0].left, 100);
    EXPECT_EQ(lines[0].fragments[0].right, 110);
    EXPECT_EQ(lines[0].fragments[1].left, 110);
    EXPECT_EQ(lines[0].fragments[1].right, 160);
}

TEST(PdfTextLines, BoxAndDominantFragment) {
    struct Case {
        std::string name;
        std::vector<TextFragment> fragments;
        float x0, x1, top, bottom, baseline, size;
    };
    const Case cases[] = {
        {"the longest text sets baseline and size",
         {fragment("A", 0, 12, 100, 20), fragment("longer", 13, 40, 101, 10)},
         0,
         40,
         85,
         105,
         101,
         10},
        {"the leftmost among equals",
         {fragment("bb", 20, 30, 101, 10), fragment("aa", 0, 12, 100, 12)},
         0,
         30,
         91,
         103.5f,
         100,
         12},
        {"empty texts give 0", {fragment("", 0, 5, 100), fragment("", 6, 9, 100)}, 0, 9, 92.5f, 102.5f, 0, 0},
    };
    for (const Case& c : cases) {
        const auto lines = build_text_lines(c.fragments);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        const TextLine& l = lines[0];
        EXPECT_EQ(l.x0, c.x0) << c.name;
        EXPECT_EQ(l.x1, c.x1) << c.name;
        EXPECT_EQ(l.top, c.top) << c.name;
        EXPECT_EQ(l.bottom, c.bottom) << c.name;
        EXPECT_EQ(l.baseline, c.baseline) << c.name;
        EXPECT_EQ(l.size, c.size) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf
