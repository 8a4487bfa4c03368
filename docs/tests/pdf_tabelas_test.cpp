// Ruled tables: frames from ruling segments grouped by touch, and the text of a frame put into its
// cells.
#include <gtest/gtest.h>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;

RuleSegment h_rule(float y, float x0, float x1) { return {x0, y, x1, y}; }
RuleSegment v_rule(float x, float y0, float y1) { return {x, y0, x, y1}; }

// A full lattice: a horizontal rule at every y from the first to the last x, a vertical rule at
// every x from the first to the last y.
std::vector<RuleSegment> lattice(const std::vector<float>& xs, const std::vector<float>& ys) {
    std::vector<RuleSegment> rules;
    for (const float y : ys) rules.push_back(h_rule(y, xs.front(), xs.back()));
    for (const float x : xs) rules.push_back(v_rule(x, ys.front(), ys.back()));
    return rules;
}

TEST(PdfTableFrames, LatticesThatAreAndAreNotTables) {
    struct Case {
        std::string name;
        std::vector<RuleSegment> rules;
        std::vector<TableFrame> frames;
    };
    std::vector<RuleSegment> split = lattice({100, 200, 300}, {100, 120, 140});
    // The top rule drawn as two collinear pieces 2 pt apart, and one vertical rule 1 pt off.
    split[0] = h_rule(100, 100, 199);
    split.push_back(h_rule(100.5f, 201, 300));
    split.push_back(v_rule(201, 100, 140));
    std::vector<RuleSegment> stacked = lattice({50, 150, 250}, {400, 420, 440});
    for (const RuleSegment& r : lattice({50, 150, 250}, {100, 120, 140})) stacked.push_back(r);
    std::vector<RuleSegment> too_many = lattice({100, 200, 300}, {100, 120, 140});
    while (too_many.size() < MAX_TABLE_SEGMENTS + 1) too_many.push_back(h_rule(500, 10, 30));
    std::vector<RuleSegment> at_cap = too_many;
    at_cap.pop_back();
    std::vector<RuleSegment> with_noise = lattice({100, 200}, {100, 120, 140});
    with_noise.push_back({100, 100, 200, 140});  // a diagonal
    with_noise.push_back(h_rule(300, 10, 13));  // too short

    const Case cases[] = {
        {"3 columns and 4 rows", lattice({100, 200, 300, 400}, {100, 120, 140, 160, 180}),
         {{{100, 200, 300, 400}, {100, 120, 140, 160, 180}}}},
        {"collinear pieces merge into one edge", split, {{{100, 200, 300}, {100, 120, 140}}}},
        {"a box around a paragraph (one cell)", lattice({100, 300}, {100, 200}), {}},
        {"a one-row strip of 3 cells", lattice({100, 150, 200, 250}, {100, 120}), {{{100, 150, 200, 250}, {100, 120}}}},
        {"a one-column strip of 2 cells", with_noise, {{{100, 200}, {100, 120, 140}}}},
        {"horizontal rules only", {h_rule(100, 50, 500), h_rule(200, 50, 500), h_rule(300, 50, 500)}, {}},
        {"two rules that do not touch", {h_rule(100, 0, 50), h_rule(110, 0, 50), v_rule(200, 0, 50), v_rule(300, 0, 50)},
         {}},
        {"stacked tables, the upper first",
         stacked,
         {{{50, 150, 250}, {100, 120, 140}}, {{50, 150, 250}, {400, 420, 440}}}},
        {"20,000 usable segments", at_cap, {{{100, 200, 300}, {100, 120, 140}}}},
        {"20,001 usable segments", too_many, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_table_frames(c.rules), c.frames) << c.name;
    }
}

TEST(PdfTableFrames, EdgeCapsOfAFrame) {
    std::vector<float> xs;
    for (int i = 0; i <= 64; ++i) xs.push_back(10.0f + 8.0f * static_cast<float>(i));
    EXPECT_TRUE(detect_table_frames(lattice(xs, {100, 120})).empty()) << "65 column edges";
    xs.pop_back();
    EXPECT_EQ(detect_table_frames(lattice(xs, {100, 120})).size(), 1u) << "64 column edges";
}

// Each cell's text, runs joined; rows as "a|b|c".
std::vector<std::string> cell_texts(const TableRows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) line += '|';
            for (const ParagraphRun& run : row[k]) line += run.text;
        }
        out.push_back(line);
    }
    return out;
}

TEST(PdfTableCells, FragmentsIntoCells) {
    const TableFrame frame{{100, 200, 300, 400}, {100, 120, 140, 160}};
    struct Case {
        std::string name;
        std::vector<TextFragment> fragments;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"every cell filled",
         {fragment("a", 110, 150, 115), fragment("b", 210, 250, 115), fragment("c", 310, 350, 115),
          fragment("d", 110, 150, 135), fragment("e", 210, 250, 135), fragment("f", 310, 350, 135),
          fragment("g", 110, 150, 155), fragment("h", 210, 250, 155), fragment("i", 310, 350, 155)},
         {"a|b|c", "d|e|f", "g|h|i"}},
        {"an empty middle row is dropped, empty cells stay",
         {fragment("a", 110, 150, 115), fragment("i", 310, 350, 155)},
         {"a||", "||i"}},
        {"a centre on an inner edge goes to the right", {fragment("x", 190, 210, 115)}, {"|x|"}},
        {"two lines in one cell read as one paragraph",
         {fragment("um", 110, 140, 126), fragment("dois", 110, 150, 137)},
         {"um dois||"}},
        {"no fragments give no rows", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell_texts(fill_table_cells(frame, c.fragments)), c.rows) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf
