// What formulas read, and the graph built from a workbook.
#include "recalc_fixture.hpp"

#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/reference.hpp"
#include "sheets/model/a1.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula::dependency {
namespace {

using testing::at;
using testing::book;
using testing::sorted_names;

struct PrecedentCase {
    const char* formula;  // in B1 of Plan1
    std::vector<std::string> reads;
};

Workbook three_sheets() {
    Workbook wb = book({{"Jan", {{"1"}}}, {"Plan1", {{"1", "x"}}}, {"Plan 2", {{"1"}}}, {"Mar", {{"1"}}}});
    auto names = *wb.named_ranges;
    names.push_back(NamedRange{"Total", "=Plan1!$A$1:$A$3", std::nullopt, false, ""});
    names.push_back(NamedRange{"Soma", "SUM(A1,A2)", std::nullopt, false, ""});
    names.push_back(NamedRange{"LOCAL", "B1", std::uint32_t{2}, false, ""});
    names.push_back(NamedRange{"Local", "C1", std::nullopt, false, ""});
    names.push_back(NamedRange{"Eco", "Eco+A9", std::nullopt, false, ""});
    names.push_back(NamedRange{"Ping", "Pong+A5", std::nullopt, false, ""});
    names.push_back(NamedRange{"Pong", "Ping+A6", std::nullopt, false, ""});
    wb.named_ranges = make_named_ranges(std::move(names));
    return wb;
}

TEST(ReferenceExtraction, FormulaPrecedents) {
    formula::set_whole_column_references_for_testing(true);
    const std::vector<PrecedentCase> cases = {
        {"A1", {"Plan1!A1"}},
        {"$B$3", {"Plan1!B3"}},
        {"A1+A1", {"Plan1!A1"}},
        // The formula sits in B1, inside its own range.
        {"SUM(B5:A1)", {"Plan1!A1", "Plan1!B1", "Plan1!A2", "Plan1!B2", "Plan1!A3", "Plan1!B3", "Plan1!A4",
                        "Plan1!B4", "Plan1!A5", "Plan1!B5"}},
        {"Plan9!A1", {}},
        {"plan1!C1", {"Plan1!C1"}},
        {"'plan 2'!A1", {"Plan 2!A1"}},
        {"[1]Plan1!A1", {}},
        {"SUM(Mar:Jan!A1)", {"Jan!A1", "Mar!A1", "Plan 2!A1", "Plan1!A1"}},
        {"SUM(C:A)", {"Plan1!A:A", "Plan1!B:B", "Plan1!C:C"}},
        {"Total*2", {"Plan1!A1", "Plan1!A2", "Plan1!A3"}},
        {"Soma", {"Plan1!A1", "Plan1!A2"}},
        {"local", {"Plan1!C1"}},
        {"Eco", {"Plan1!A9"}},
        {"Ping", {"Plan1!A5", "Plan1!A6"}},
        {"INDIRECT(\"A7\")", {}},
        {"SUM(A1:A1048576)", {"Plan1!A1:A1048576"}},
        {"SUM(A1:D9)", {"Plan1!A1:D9"}},
        {"LET(x;A3;x*2)", {"Plan1!A3"}},
        {"1+", {}},
        {"==A1", {"Plan1!A1"}},
        {"  =A2  ", {"Plan1!A2"}},
    };
    for (const auto& c : cases) {
        Workbook wb = three_sheets();
        wb.sheets[1].rows.make_mut()[0].cells[1].formula = c.formula;
        const DependencyGraph g = build_dependency_graph(wb);
        EXPECT_EQ(sorted_names(g.find(at("Plan1", "B1"))), c.reads) << c.formula;
    }
    // Up to 32 cells a rectangle is listed cell by cell.
    Workbook wb = three_sheets();
    wb.sheets[1].rows.make_mut()[0].cells[1].formula = "SUM(C1:F8)";
    EXPECT_EQ(build_dependency_graph(wb).find(at("Plan1", "B1"))->size(), 32u);
    formula::set_whole_column_references_for_testing(std::nullopt);
}

TEST(ReferenceExtraction, LocalNameOfAnotherSheetDoesNotHideTheGlobalOne) {
    Workbook wb = three_sheets();
    wb.sheets[2].rows.make_mut()[0].cells.emplace_back();
    wb.sheets[2].rows.make_mut()[0].cells[1].formula = "Local";
    const DependencyGraph g = build_dependency_graph(wb);
    EXPECT_EQ(sorted_names(g.find(at("Plan 2", "B1"))), std::vector<std::string>{"Plan 2!B1"});
}

TEST(DependencyGraph, WholeColumnsUnloadedSheetsAndArrays) {
    formula::set_whole_column_references_for_testing(true);
    Workbook wb = book({{"Dados", {{"1", "=SUM(A:A)"}, {"2"}, {"=A1"}, {"4"}, {"5"}, {"6"}, {"=A2"}}},
                        {"Fria", {}, false},
                        {"Arr", {{"=SEQUENCE(3;2)", "", "=C3*2"}, {"", "", "=B5"}, {"", "", "=SUM(A1:B3)"}}},
                        {"Leitor", {{"=SUM(Fria!A:A)", "=Fria!B2", "=SUM(Dados!C:C)"}}}});
    testing::set_array_range(wb, "Arr", "A1", "A1:B3");
    wb.sheets[2].rows.make_mut()[0].cells[2].formula = "B2*2";
    const DependencyGraph g = build_dependency_graph(wb);
    EXPECT_EQ(sorted_names(g.find(at("Dados", "B1"))), std::vector<std::string>{"Dados!A:A"});
    EXPECT_EQ(sorted_names(g.find(whole_column_key("Dados", 0))),
              (std::vector<std::string>{"Dados!A3", "Dados!A7"}));
    EXPECT_EQ(sorted_names(g.find(whole_column_key("Dados", 2))), std::vector<std::string>{});
    EXPECT_EQ(sorted_names(g.find(at("Leitor", "A1"))), std::vector<std::string>{"Fria!A:A"});
    EXPECT_FALSE(g.contains(whole_column_key("Fria", 0)));
    EXPECT_EQ(sorted_names(g.find(at("Leitor", "B1"))), std::vector<std::string>{"Fria!B2"});
    // A reference into an array range depends on its anchor.
    EXPECT_EQ(sorted_names(g.find(at("Arr", "C1"))), std::vector<std::string>{"Arr!A1"});
    EXPECT_EQ(sorted_names(g.find(at("Arr", "C2"))), std::vector<std::string>{"Arr!B5"});
    EXPECT_EQ(sorted_names(g.find(at("Arr", "C3"))), std::vector<std::string>{"Arr!A1"});
    EXPECT_EQ(list_array_formula_ranges(wb.sheets),
              (std::vector<ArrayFormulaRange>{{"Arr", 0, 0, 2, 1}}));
    formula::set_whole_column_references_for_testing(std::nullopt);
}

TEST(DependencyGraph, RangeNodesHoldTheFormulaCellsInside) {
    Workbook wb = book({{"S", {{"1", "=SUM(A1:A100)"}, {"=A1*2"}, {"3"}, {"=SUM(A1:C40)"}}}});
    const DependencyGraph g = build_dependency_graph(wb);
    const CellKey column_range = range_node_key("S", Rect{0, 0, 99, 0});
    EXPECT_EQ(sorted_names(g.find(at("S", "B1"))), std::vector<std::string>{"S!A1:A100"});
    EXPECT_EQ(sorted_names(g.find(column_range)), (std::vector<std::string>{"S!A2", "S!A4"}));
    // A cell of the rectangle that holds no formula is found through the index.
    std::vector<CellKey> holders;
    g.ranges.find("S", 2, 0, holders);
    EXPECT_EQ(testing::sorted_names(holders), (std::vector<std::string>{"S!A1:C40", "S!A1:A100"}));
    holders.clear();
    g.ranges.find("S", 50, 2, holders);
    EXPECT_TRUE(holders.empty());
}

TEST(DependencyGraph, WholeSheetRangeStaysOneNode) {
    Workbook wb = book({{"S", {{"=SUM(A1:XFD1048576)", "2"}}}});
    const DependencyGraph g = build_dependency_graph(wb);
    const CellKey whole = range_node_key("S", Rect{0, 0, kGridRows - 1, kGridCols - 1});
    EXPECT_EQ(sorted_names(g.find(at("S", "A1"))), std::vector<std::string>{"S!A1:XFD1048576"});
    EXPECT_EQ(sorted_names(g.find(whole)), std::vector<std::string>{"S!A1"});
    EXPECT_EQ(g.precedents.size(), 2u);
}

TEST(DependencyGraph, WorkersSplitByRows) {
    struct Case {
        std::size_t rows, processors, workers;
    };
    for (const Case c : {Case{300, 8, 1}, Case{600, 8, 2}, Case{5000, 4, 4}, Case{5000, 1, 1}, Case{100, 8, 1}}) {
        EXPECT_EQ(graph_build_workers(c.rows, c.processors), c.workers) << c.rows << " rows";
    }
}

TEST(DependencyGraph, ParallelBuildEqualsSerialOne) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 2000; ++r) {
        rows.push_back({std::to_string(r), r == 0 ? "=A1" : "=B" + std::to_string(r) + "+A" + std::to_string(r + 1)});
    }
    Workbook wb = book({{"S", rows}});
    const DependencyGraph g = build_dependency_graph(wb);
    std::vector<std::pair<std::size_t, std::size_t>> items;
    for (std::size_t r = 0; r < 2000; ++r) items.emplace_back(0, r);
    items.emplace_back(0, 5000);  // out of range: skipped
    items.emplace_back(3, 0);
    const auto serial = collect_row_precedents(wb, items);
    ASSERT_EQ(serial.size(), g.precedents.size());
    for (const RowPrecedents& r : serial) EXPECT_EQ(g.precedents.at(r.key), r.precedents);
}

TEST(FormulaCells, ListAndDependents) {
    Workbook wb = book({{"S", {{"1", "=A1+A1", "="}, {"=7"}}}, {"Fria", {}, false}});
    EXPECT_EQ(testing::names(list_formula_cells(wb)), (std::vector<std::string>{"S!B1", "S!C1", "S!A2"}));
    const DependencyGraph g = build_dependency_graph(wb);
    const DependentsMap d = build_dependents_map(g.precedents);
    EXPECT_EQ(testing::names(d.at(at("S", "A1"))), std::vector<std::string>{"S!B1"});
    EXPECT_FALSE(d.contains(at("S", "A2")));
    EXPECT_TRUE(build_dependents_map({}).empty());
    EXPECT_TRUE(list_formula_cells(book({})).empty());
}

}  // namespace
}  // namespace ondrel::sheets::formula::dependency
