// One formula cell: evaluation with stored-value fallback, write-back and spills, volatile and
// INDIRECT scans, and the unloaded-sheet taint.
#include "recalc_fixture.hpp"

#include "../formula/formula_fixture.hpp"
#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/formula_text.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/unloaded_taint.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/dependency/write_back.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/reference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::dependency {
namespace {

using testing::at;
using testing::book;
using testing::shown;

std::string outcome(const std::optional<EvalValue>& v) { return v ? formula::testing::show(*v) : "<kept>"; }

TEST(FormulaCellEvaluation, ResultsFallbacksAndStaleCells) {
    struct Case {
        const char* cell;  // formula cell as in the fixture
        bool force;
        const char* result;
        bool stale;
    };
    const std::vector<Case> cases = {
        {"=A1*2", false, "10", false},
        {"=  ==A1+1 ", false, "6", false},
        {"=RTD(\"x\";;\"y\")|7", false, "<kept>", true},
        {"=RTD(\"x\";;\"y\")|7", true, "#NAME?", false},
        {"=RTD(\"x\";;\"y\")", false, "#NAME?", false},
        {"=_xlfn.RTD(\"x\")|7", false, "<kept>", true},
        {"=FUNCAOQUENAOEXISTE(1)|7", false, "<kept>", true},
        {"=SOMA(A1;1)|7", false, "6", false},
        {"=NomeIndefinido|7", false, "#NAME?", false},
        {"=1+|7", false, "<kept>", true},
        {"=1+|7", true, "#NAME?", false},
        {"=1+", false, "#NAME?", false},
        {"=[2]Dados!A1|7", false, "<kept>", false},
        {"=[1]dados!A1|7", false, "42", false},
        {"=SUM([1]Dados!A1:A1)|7", false, "42", false},
    };
    for (const Case& c : cases) {
        Workbook wb = book({{"S", {{"5", c.cell}}}});
        ExternalLink link;
        link.index = 1;
        ExternalSheetCache cached;
        cached.name = "DADOS";
        cached.cells.push_back({0, 0, CellValue::number(42)});
        link.sheets.push_back(cached);
        wb.external_links.push_back(link);
        const SheetPositions positions = build_sheet_positions(wb.sheets);
        take_stale_cells();
        EXPECT_EQ(outcome(evaluate_formula_cell(wb, positions, at("S", "B1"), c.force)), c.result) << c.cell;
        EXPECT_EQ(take_stale_cells().size(), c.stale ? 1u : 0u) << c.cell;
        // The twin never records, and skips what it is told to skip.
        const KeySet skip{at("S", "B1")};
        EXPECT_EQ(outcome(evaluate_formula_cell_skip_taint(wb, positions, skip, at("S", "B1"))), "<kept>");
        evaluate_formula_cell_skip_taint(wb, positions, {}, at("S", "B1"));
        EXPECT_TRUE(take_stale_cells().empty()) << c.cell;
    }
}

TEST(FormulaCellEvaluation, MissingCellsGiveNoResult) {
    const Workbook wb = book({{"S", {{"5", "=A1"}}}});
    const SheetPositions positions = build_sheet_positions(wb.sheets);
    for (const CellKey& k : {at("X", "A1"), at("S", "A1"), at("S", "C1"), at("S", "B9")}) {
        EXPECT_FALSE(evaluate_formula_cell(wb, positions, k, true).has_value()) << cell_display_name(k);
    }
    EXPECT_EQ(shown(stored_cell_value(wb.sheets, positions, at("S", "A1"))), "5");
    EXPECT_EQ(shown(stored_cell_value(wb.sheets, positions, at("S", "Z1"))), "<empty>");
    EXPECT_EQ(shown(stored_cell_value(wb.sheets, positions, at("X", "A1"))), "<empty>");
    EXPECT_TRUE(take_stale_cells().empty());
}

TEST(ResultWriteBack, ValueComparison) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CellValue a, b;
        bool differ;
    };
    const std::vector<Case> cases = {
        {CellValue::number(1), CellValue::number(1), false},
        {CellValue::number(0), CellValue::number(-0.0), true},
        {CellValue::number(nan), CellValue::number(-nan), false},
        {CellValue::number(1), CellValue::string("1"), true},
        {CellValue::string("a"), CellValue::string("a"), false},
        {CellValue::error("#N/A"), CellValue::string("#N/A"), true},
        {CellValue::boolean(true), CellValue::boolean(false), true},
        {CellValue::empty(), CellValue::empty(), false},
        {CellValue::datetime("2024-01-01"), CellValue::datetime("2024-01-02"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(cell_values_differ(c.a, c.b), c.differ) << shown(c.a) << " " << shown(c.b);
}

EvalValue grid(std::vector<std::vector<double>> rows) {
    ArrayRows out;
    for (const auto& r : rows) {
        std::vector<EvalValue> row;
        for (double v : r) row.push_back(EvalValue::number(v));
        out.push_back(std::move(row));
    }
    return EvalValue::array(std::move(out));
}

std::string range_of(const Workbook& wb, std::string_view a1) {
    const auto pos = parse_cell_ref(a1);
    const Cell* c = cell_at(wb.sheets[0], pos->first, pos->second);
    return c != nullptr && c->array_formula() ? c->array_formula()->range : "<none>";
}

TEST(ResultWriteBack, SpillsAndTheirLimits) {
    Workbook wb = book({{"S", {{"=X"}, {""}}}});
    const SheetPositions positions = build_sheet_positions(wb.sheets);
    const CellKey anchor = at("S", "A1");

    EXPECT_EQ(testing::names(write_back_result(wb.sheets, positions, anchor, grid({{1, 2}, {3, 4}}))),
              (std::vector<std::string>{"S!A1", "S!B1", "S!A2", "S!B2"}));
    EXPECT_EQ(range_of(wb, "A1"), "A1:B2");
    EXPECT_EQ(wb.sheets[0].max_col, 2u);
    // The same array again: every spill cell is emptied and filled again; the anchor is not listed.
    EXPECT_EQ(testing::names(write_back_result(wb.sheets, positions, anchor, grid({{1, 2}, {3, 4}}))),
              (std::vector<std::string>{"S!B1", "S!A2", "S!B2", "S!B1", "S!A2", "S!B2"}));
    // Ragged rows: three wide, missing positions empty.
    write_back_result(wb.sheets, positions, anchor,
                      EvalValue::array({{EvalValue::number(1), EvalValue::number(2), EvalValue::number(3)},
                                        {EvalValue::number(4)},
                                        {EvalValue::number(5), EvalValue::number(6)}}));
    EXPECT_EQ(range_of(wb, "A1"), "A1:C3");
    EXPECT_EQ(shown(wb, "S", "C2"), "<empty>");
    EXPECT_EQ(shown(wb, "S", "B3"), "6");
    // Back to a single value: the old spill is emptied, the range dropped, the anchor listed.
    const auto back = write_back_result(wb.sheets, positions, anchor, EvalValue::number(1));
    EXPECT_EQ(range_of(wb, "A1"), "<none>");
    EXPECT_EQ(back.back(), anchor);
    EXPECT_EQ(shown(wb, "S", "B1"), "<empty>");

    // A typed value in the way blocks the spill; a cell with a formula blocks even when empty.
    testing::set_array_range(wb, "S", "A1", "A1");
    wb.sheets[0].rows.make_mut()[1].cells[0].value = CellValue::string("x");
    EXPECT_EQ(testing::names(write_back_result(wb.sheets, positions, anchor, grid({{1}, {2}}))),
              (std::vector<std::string>{"S!A1"}));
    EXPECT_EQ(shown(wb, "S", "A1"), "#SPILL!");
    EXPECT_EQ(range_of(wb, "A1"), "<none>");
    wb.sheets[0].rows.make_mut()[1].cells[0] = Cell();
    wb.sheets[0].rows.make_mut()[1].cells[0].formula = "1";
    write_back_result(wb.sheets, positions, anchor, grid({{1}, {2}}));
    EXPECT_EQ(shown(wb, "S", "A1"), "#SPILL!");

    // Empty arrays show #SPILL!; one element sets the anchor's own range; a nested array is #SPILL!.
    EXPECT_EQ(testing::names(write_back_result(wb.sheets, positions, anchor, EvalValue::array({{}}))),
              std::vector<std::string>{});
    EXPECT_EQ(shown(wb, "S", "A1"), "#SPILL!");
    write_back_result(wb.sheets, positions, anchor, EvalValue::array({{grid({{1}})}}));
    EXPECT_EQ(shown(wb, "S", "A1"), "#SPILL!");
    EXPECT_EQ(range_of(wb, "A1"), "A1");
}

TEST(ResultWriteBack, SingleCellArrayFormulaKeepsItsMark) {
    Workbook wb = book({{"S", {{"1", "2", "=SUM(A1:B1*2)"}}}});
    testing::set_array_range(wb, "S", "C1", "C1");
    const SheetPositions positions = build_sheet_positions(wb.sheets);
    EXPECT_EQ(testing::names(write_back_result(wb.sheets, positions, at("S", "C1"), EvalValue::number(6))),
              std::vector<std::string>{"S!C1"});
    EXPECT_EQ(range_of(wb, "C1"), "C1");
    // Missing sheets and cells write nothing.
    EXPECT_TRUE(write_back_result(wb.sheets, positions, at("X", "A1"), grid({{1}})).empty());
    EXPECT_FALSE(set_cell_value(wb.sheets, positions, at("S", "Z9"), CellValue::number(1)));
    EXPECT_EQ(wb.sheets[0].rows.size(), 1u);
}

TEST(ResultWriteBack, SharedRowsAreCopiedBeforeWriting) {
    Workbook wb = book({{"S", {{"=1"}}}});
    const Workbook copy = wb;
    const SheetPositions positions = build_sheet_positions(wb.sheets);
    write_back_result(wb.sheets, positions, at("S", "A1"), EvalValue::number(1));
    EXPECT_EQ(shown(copy, "S", "A1"), "<empty>");
    EXPECT_EQ(shown(wb, "S", "A1"), "1");
}

TEST(VolatileFormulas, Detection) {
    formula::set_whole_column_references_for_testing(true);
    struct Case {
        const char* formula;
        bool is_volatile;
    };
    const std::vector<Case> cases = {
        {"NOW()", true},           {"agora()", true},         {"A1+HOJE()", true},
        {"SUM(A1:A3)", false},     {"\"NOW()\"&A1", false},   {"IF(A1>0;RAND();0)", true},
        {"CONSULTA(B1)", true},    {"MyName", false},         {"1+", false},
        {"DESLOC(A1;1;1)", true},  {"INDIRETO(\"A1\")", true}, {"KNOWN(1)", false},
        {"\"é\"&CEL(\"x\";A1)", true}, {"LAMBDA(x;x+RAND())(1)", true},
    };
    for (const Case& c : cases) EXPECT_EQ(formula_is_volatile(c.formula), c.is_volatile) << c.formula;

    Workbook wb = book({{"S", {{"=NOW()", "1", "=SUM(A1:A3)"}, {"=\"ação\"&A1", "=AGORA ()"}}}, {"T", {{"=RAND()"}}}});
    std::uint64_t scanned = 0;
    EXPECT_EQ(testing::names(find_volatile_cells(wb.sheets, scanned)),
              (std::vector<std::string>{"S!A1", "S!B2", "T!A1"}));
    EXPECT_EQ(scanned, 6u);
    formula::set_whole_column_references_for_testing(std::nullopt);
}

TEST(IndirectLiterals, Scan) {
    Workbook wb = book({{"S",
                         {{"=INDIRECT(\"Plan2!A1\")", "=indireto(\"x\"&\"y\")", "=INDIRECT(A1)"},
                          {"=LEN(\"INDIRECT\")", "=\"é\"&A1", "=1+INDIRECT("},
                          {"= ==INDIRECT(\"a\")+INDIRECT(INDIRECT(\"b\"))"}}}});
    const auto cells = scan_indirect_literals(wb.sheets);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (IndirectCell{"S", 0, 0, {"Plan2!A1"}}));
    EXPECT_EQ(cells[1], (IndirectCell{"S", 0, 1, {"x", "y"}}));
    EXPECT_EQ(cells[2], (IndirectCell{"S", 2, 0, {"a", "b", "b"}}));
}

TEST(UnloadedTaint, LiteralsThatNameAnUnloadedSheet) {
    struct Case {
        const char* literal;
        bool hit;
    };
    const std::vector<std::string> plain{"dados!", "o'brien!"};
    const std::vector<std::string> quoted{"'dados'!", "'o''brien'!"};
    const std::vector<Case> cases = {
        {"dados!A1", true},   {"DADOS!A1", true},      {"MeusDados!A1", false}, {"X&Dados!A1", true},
        {"'Dados'!A1", true}, {"Velho.Dados!A1", false}, {"_Dados!A1", false},  {"'O''Brien'!B2", true},
        {"MeusDados!A1 e Dados!B1", true}, {"Dados", false}, {"ÁDados!A1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(literal_names_sheet(c.literal, plain, quoted), c.hit) << c.literal;
}

TEST(UnloadedTaint, FollowsReadersOfUnloadedSheets) {
    Workbook wb = book({{"Resumo", {{"1", "", "=Dados!A1", "=C1*2", "=INDIRECT(\"dados!A1\")", "=A1"}}},
                        {"Dados", {}, false},
                        {"Outra", {{"=Dados!B1+Dados!B1", "=Resumo!A1+Dados!B1"}}}});
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    EXPECT_EQ(testing::sorted_names(compute_unloaded_taint(wb.sheets, g, d)),
              (std::vector<std::string>{"Outra!A1", "Outra!B1", "Resumo!C1", "Resumo!D1", "Resumo!E1"}));
    wb.sheets[1].rows_loaded = true;
    EXPECT_TRUE(compute_unloaded_taint(wb.sheets, g, d).empty());
    wb.sheets[1].rows_loaded = false;
    const Workbook nobody = book({{"A", {{"=1"}}}, {"Fria", {}, false}});
    const DependencyGraph g2 = build_dependency_graph(nobody);
    EXPECT_TRUE(compute_unloaded_taint(nobody.sheets, g2, build_dependents_map(g2.precedents)).empty());
}

}  // namespace
}  // namespace ondrel::sheets::formula::dependency
