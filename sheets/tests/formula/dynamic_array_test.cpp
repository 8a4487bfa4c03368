#include "formula_fixture.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/dynamic_array.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/references.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

// A: keys 3, "b", TRUE, <empty>, 1, "A"   B: ids 1..6
// C: 1, 1, 2, 1 (equal keys)               D: ids 1..4
// E: values 10, 20, 30, 40                 F: include 1, 0, "x", TRUE
// G: include NaN, #N/A, <empty>, 0         H1:K1 a row; H2:K2 its include flags
class DynamicArrays : public ::testing::Test {
protected:
    Workbook wb_ = testing::workbook({{"Plan1",
                                       {{"3", "1", "1", "1", "10", "1", "nan", "p", "q", "r", "s"},
                                        {"b", "2", "1", "2", "20", "0", "#N/A", "0", "TRUE", "0", "1"},
                                        {"TRUE", "3", "2", "3", "30", "x", "", "", "", "", ""},
                                        {"", "4", "1", "4", "40", "TRUE", "0"},
                                        {"1", "5"},
                                        {"A", "6"}}}});
};

TEST_F(DynamicArrays, Functions) {
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        // SEQUENCE
        {"SEQUENCE(3)", "{1;2;3}"},
        {"SEQUENCIA(2;3;10;5)", "{10,15,20;25,30,35}"},
        {"SEQUÊNCIA(2;2;0.5)", "{0.5,1.5;2.5,3.5}"},
        {"SEQUENCE(2.9)", "{1;2}"},
        {"SEQUENCE(1;3;5;-2)", "{5,3,1}"},
        {"SEQUENCE(0)", "#CALC!"},
        {"SEQUENCE(2;0)", "#CALC!"},
        {"SEQUENCE(-1;1/0)", "#CALC!"},  // rows are checked before columns are read
        {"SEQUENCE(100001)", "#NUM!"},
        {"SEQUENCE(1000;101)", "#NUM!"},
        {"SEQUENCE(1E300;1E300)", "#NUM!"},
        {"SEQUENCE(2;2;\"x\")", "#VALUE!"},
        {"SEQUENCE()", "#VALUE!"},
        {"SEQUENCE(1;1;1;1;1)", "#VALUE!"},
        {"SEQUENCE(1/0)", "#DIV/0!"},
        // SORT: empty, numbers, texts, booleans; descending reverses the comparison.
        {"SORT(A1:B6)", "{<empty>,4;1,5;3,1;\"A\",6;\"b\",2;TRUE,3}"},
        {"CLASSIFICAR(A1:B6;1;-1)", "{TRUE,3;\"b\",2;\"A\",6;3,1;1,5;<empty>,4}"},
        {"SORT(B6:A1;2)", "{3,1;\"b\",2;TRUE,3;<empty>,4;1,5;\"A\",6}"},
        // Equal keys keep their input order in both directions.
        {"SORT(C1:D4)", "{1,1;1,2;1,4;2,3}"},
        {"SORT(C1:D4;1;-1)", "{2,3;1,1;1,2;1,4}"},
        {"SORT(C1:D4;2;-1)", "{1,4;2,3;1,2;1,1}"},
        // A key column beyond every row leaves the order unchanged.
        {"SORT(A1:B3;3)", "{3,1;\"b\",2;TRUE,3}"},
        {"SORT(A1:B3;0)", "#VALUE!"},
        {"SORT(A1:B3;1;2)", "#VALUE!"},
        {"SORT(A1:B3;1;0)", "#VALUE!"},
        {"SORT(A1:B3;1;-1.5)", "{TRUE,3;\"b\",2;3,1}"},  // truncated to -1
        {"SORT(A1:B3;1;1;NOSUCH())", "{3,1;\"b\",2;TRUE,3}"},  // by_col is not evaluated
        {"SORT({3;1;2})", "{1;2;3}"},
        {"SORT(A1)", "#VALUE!"},
        {"SORT(Sumiu!A1:A2)", "#REF!"},
        {"SORT()", "#VALUE!"},
        // SORTBY: a column of the values, whatever their orientation.
        {"SORTBY(E1:E4;C1:C4)", "{10;20;40;30}"},
        {"CLASSIFICARPOR(E1:E4;C1:C4;-1)", "{30;10;20;40}"},
        {"SORTBY(H1:K1;H2:K2)", "{\"p\";\"r\";\"s\";\"q\"}"},
        {"SORTBY(E1:E4;C1:C3)", "#VALUE!"},
        {"SORTBY(E1:E4;C1:C4;3)", "#VALUE!"},
        {"SORTBY(A1:B2;C1:C4)", "#VALUE!"},  // a block is not a list
        {"SORTBY(E1:E4)", "#VALUE!"},
        // FILTER: numbers other than 0 (NaN too) and TRUE select; anything else does not.
        {"FILTER(E1:E4;F1:F4)", "{10;40}"},
        {"FILTRO(E1:E4;G1:G4)", "{10}"},
        {"FILTER(H1:K1;H2:K2)", "{\"q\";\"s\"}"},
        {"FILTER(E1:E3;F1:F4)", "#VALUE!"},
        {"FILTER(E1:E2;{0;0})", "#CALC!"},
        {"FILTER(E1:E2;{0;0};\"nada\")", "\"nada\""},
        {"FILTER(E1:E2;{0;0};1/0)", "#DIV/0!"},
        {"FILTER(E1:E4)", "#VALUE!"},
        // UNIQUE
        {"UNIQUE({\"a\";\"A\";1;\"1\";1})", "{\"a\";1}"},
        {"ÚNICO({\"a\";\"A\";1;\"1\";1};;TRUE)", "#CALC!"},
        {"UNICO({1;2;1;3};FALSE;1)", "{2;3}"},
        {"UNIQUE({1;2;1;3};NOSUCH();\"yes\")", "{1;2;3}"},  // a text flag is false
        {"UNIQUE(C1:C4)", "{1;2}"},
        {"UNIQUE(A1:A6)", "{3;\"b\";TRUE;<empty>;1;\"A\"}"},
        {"UNIQUE()", "#VALUE!"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb_, c.formula)), c.result) << c.formula;
}

TEST_F(DynamicArrays, SpilledArrayInOneCellIsASpillError) {
    const auto r = evaluate(wb_, "SEQUENCE(2)");
    ASSERT_TRUE(r);
    EXPECT_EQ(value_to_cell_value(*r), CellValue::error("#SPILL!"));
}

TEST(DateTimes, UniqueKeepsRepeatedDateTimesThatAreNoSerials) {
    // Date-times that parse are serial numbers by the time UNIQUE sees them; a date-time text
    // that does not parse equals nothing, not even itself.
    const Workbook wb = testing::workbook(
        {{"Plan1", {{"@2024-01-15T12:00:00"}, {"@2024-01-15T12:00:00"}, {"@15/01/2024 x"}, {"@15/01/2024 x"}}}});
    EXPECT_EQ(show(evaluate(wb, "UNIQUE(A1:A4)")), "{45306.5;\"15/01/2024 x\";\"15/01/2024 x\"}");
}

TEST(CellOrder, CompareCellValues) {
    using W = std::weak_ordering;
    const auto s = [](const char* t) { return CellValue::string(t); };
    const auto n = [](double x) { return CellValue::number(x); };
    const auto dt = [](const char* t) { return CellValue::datetime(t); };
    const struct {
        CellValue a;
        CellValue b;
        W expected;
    } cases[] = {
        {CellValue::empty(), n(-1e300), W::less},
        {n(1e300), s(""), W::less},
        {s("zzz"), CellValue::boolean(false), W::less},
        {CellValue::boolean(true), CellValue::error("#N/A"), W::less},
        {CellValue::empty(), CellValue::empty(), W::equivalent},
        {n(2), n(10), W::less},
        {n(NAN), n(5), W::equivalent},
        {n(-0.0), n(0.0), W::equivalent},
        {CellValue::boolean(false), CellValue::boolean(true), W::less},
        {s("Abc"), s("abd"), W::less},
        {s("ABC"), s("abc"), W::equivalent},
        {s("ab"), s("abc"), W::less},
        {s("Édith"), s("édith"), W::equivalent},  // full case mapping, not ASCII only
        {s("b"), dt("A"), W::greater},            // a text against a date-time: both lowered
        {dt("B"), dt("a"), W::less},              // two date-times: bytes as written
        {CellValue::error("#DIV/0!"), CellValue::error("#N/A"), W::less},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_cell_values(c.a, c.b), c.expected) << show(cell_to_value(c.a)) << " vs " << show(cell_to_value(c.b));
        const W reverse = c.expected == W::less ? W::greater : (c.expected == W::greater ? W::less : W::equivalent);
        EXPECT_EQ(compare_cell_values(c.b, c.a), reverse);
    }
}

// The equality of UNIQUE as a plain rule, and the walk that compares each value with every
// distinct value found so far.
bool unique_equal(const CellValue& a, const CellValue& b) {
    const auto text_number = [](const CellValue& t, double x) {
        const auto n = parse_plain_number(text::trim(t.text()));
        return n && *n == x;
    };
    if (a.is_string() && b.is_string()) {
        return a.text().size() == b.text().size() && detail::ascii_iequals(a.text(), b.text());
    }
    if (a.is_number() && b.is_number()) {
        return a.as_number() == b.as_number() || (std::isnan(a.as_number()) && std::isnan(b.as_number()));
    }
    if (a.is_string() && b.is_number()) return text_number(a, b.as_number());
    if (a.is_number() && b.is_string()) return text_number(b, a.as_number());
    if (a.is_bool() && b.is_bool()) return a.as_bool() == b.as_bool();
    if (a.is_error() && b.is_error()) return a.text() == b.text();
    return a.is_empty() && b.is_empty();
}

std::string quadratic_unique(const std::vector<CellValue>& cells, bool exactly_once) {
    std::vector<std::size_t> firsts;
    std::vector<int> counts;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        bool found = false;
        for (std::size_t k = 0; k < firsts.size() && !found; ++k) {
            if (unique_equal(cells[firsts[k]], cells[i])) {
                ++counts[k];
                found = true;
            }
        }
        if (!found) {
            firsts.push_back(i);
            counts.push_back(1);
        }
    }
    ArrayRows rows;
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        if (!exactly_once || counts[k] == 1) rows.push_back({cell_to_value(cells[firsts[k]])});
    }
    return rows.empty() ? "#CALC!" : show(EvalValue::array(std::move(rows)));
}

TEST(UniqueEquality, AgreesWithTheWalkOverEveryDistinctValue) {
    // Mixed values where equality crosses kinds and is not transitive: "1" and " 1" differ, yet
    // both equal the number 1.
    const char* const pool[] = {"1", "'1", "' 1", "'1.0", "'01", "-0", "0", "'-0", "nan", "'nan", "'a", "'A",
                                "'b", "TRUE", "FALSE", "'TRUE", "", "#N/A", "#DIV/0!", "2", "'2 ", "@x"};
    std::uint64_t state = 12345;
    const auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33);
    };
    for (int round = 0; round < 400; ++round) {
        const std::size_t length = 1 + next() % 16;
        std::vector<std::vector<std::string>> rows;
        std::vector<CellValue> cells;
        for (std::size_t i = 0; i < length; ++i) {
            const char* given = pool[next() % std::size(pool)];
            rows.push_back({given});
            cells.push_back(testing::cell(given));
        }
        const Workbook wb = testing::workbook({{"Plan1", rows}});
        const std::string range = "A1:A" + std::to_string(length);
        for (bool once : {false, true}) {
            const std::string formula = "UNIQUE(" + range + (once ? ";;TRUE)" : ")");
            ASSERT_EQ(show(evaluate(wb, formula)), quadratic_unique(cells, once)) << formula << " round " << round;
        }
    }
}

TEST(Spill, CellsOfTheArea) {
    ArrayRows rows;
    rows.push_back({EvalValue::number(1), EvalValue::number(2), EvalValue::number(3)});
    rows.push_back({EvalValue::text("x")});
    const auto cells = spill_cells(SpillArea{4, 1, 2, 3}, rows);
    ASSERT_EQ(cells.size(), 6u);
    const struct {
        std::uint64_t row, col;
        const char* value;
    } expected[] = {{4, 1, "1"}, {4, 2, "2"}, {4, 3, "3"}, {5, 1, "\"x\""}, {5, 2, "<empty>"}, {5, 3, "<empty>"}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].row, expected[i].row) << i;
        EXPECT_EQ(cells[i].col, expected[i].col) << i;
        EXPECT_EQ(show(*cells[i].value), expected[i].value) << i;
    }
    EXPECT_EQ(cells[0].value, &rows[0][0]);  // refers into the array, no copy
    EXPECT_TRUE(spill_cells(SpillArea{0, 0, 0, 3}, rows).empty());
}

TEST(Spill, RangeTexts) {
    const struct {
        SpillArea area;
        const char* text;
    } cases[] = {
        {{0, 0, 1, 1}, "A1"},
        {{9, 26, 3, 2}, "AA10:AB12"},
        {{2, 1, 2, 3}, "B3:D4"},
        {{0, 0, 1, 3}, "A1:C1"},
        {{4, 2, 0, 0}, "C5:C5"},
        {{0, 16383, 1048576, 1}, "XFD1:XFD1048576"},
    };
    for (const auto& c : cases) EXPECT_EQ(spill_range_text(c.area), c.text) << c.text;

    const struct {
        const char* text;
        std::optional<RangeBounds> bounds;
    } refs[] = {
        {"B5:A1", RangeBounds{0, 0, 4, 1}},
        {"  C3 ", RangeBounds{2, 2, 2, 2}},
        {"a1 : c2", RangeBounds{0, 0, 1, 2}},
        {"A0", std::nullopt},
        {"A1:", std::nullopt},
        {"$A$1", std::nullopt},
        {"", std::nullopt},
        {"A1:B2:C3", std::nullopt},
    };
    for (const auto& c : refs) EXPECT_EQ(parse_range_ref(c.text), c.bounds) << c.text;
}

}  // namespace
}  // namespace ondrel::sheets::formula
