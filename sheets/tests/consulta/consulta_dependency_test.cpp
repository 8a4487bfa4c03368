#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/reference.hpp"
#include "sheets/tests/formula/formula_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula::dependency {
namespace {

// The whole-column nodes among a formula cell's precedents, as "Sheet:col", and its other keys.
std::vector<std::string> precedentes(const DependencyGraph& g, const std::string& sheet, std::uint64_t row,
                                     std::uint64_t col) {
    std::vector<std::string> out;
    const auto it = g.precedents.find(CellKey{sheet, row, col});
    if (it == g.precedents.end()) return {"<no entry>"};
    for (const CellKey& k : it->second) {
        out.push_back(k.sheet + ":" + (is_whole_column(k) ? "col" : std::to_string(k.row) + ",") + std::to_string(k.col));
    }
    return out;
}

TEST(ConsultaNaRecalculacao, LiteralQueriesDependOnTheColumnsOfTheirSheets) {
    set_whole_column_references_for_testing(true);
    Workbook wb = testing::workbook({{"Vendas", {{"a", "b", "c", "d"}, {"1"}}}, {"Plan1", {{"", "", "5"}}}});
    wb.sheets[0].max_col = 6;
    auto& rows = wb.sheets[1].rows.make_mut();
    rows[0].cells[0].formula = "CONSULTA(\"select * from vendas\")";
    rows[0].cells[1].formula = "CONSULTA(C1)";
    // A query over its own sheet: not on its own column, nor on the other query cell's column.
    rows[0].cells[2].formula = "SQLQUERY(\"select * from Plan1\")";
    rows[0].cells[2].array_formula_mut() = ArrayFormula{"C1:D2"};
    const auto g = build_dependency_graph(wb);
    EXPECT_EQ(precedentes(g, "Plan1", 0, 0), (std::vector<std::string>{"Vendas:col0", "Vendas:col1", "Vendas:col2",
                                                                          "Vendas:col3", "Vendas:col4", "Vendas:col5"}));
    EXPECT_EQ(precedentes(g, "Plan1", 0, 1), (std::vector<std::string>{"Plan1:0,2"}));
    EXPECT_EQ(precedentes(g, "Plan1", 0, 2), (std::vector<std::string>{}));

    const std::pair<std::string_view, bool> volatility[] = {
        {"CONSULTA(\"select 1\")", false},
        {"CONSULTA(B1)", true},
        {"CONSULTA(\"select \"&\"1\")", true},
        {"_xlfn.SQLQUERY(\"select 1\"; FALSO)", false},
        {"SOMA(1;CONSULTA(\"select 1\"))", false},
    };
    for (const auto& [formula, expected] : volatility) EXPECT_EQ(formula_is_volatile(formula), expected) << formula;
    set_whole_column_references_for_testing(false);
    EXPECT_TRUE(formula_is_volatile("CONSULTA(\"select 1\")"));
    set_whole_column_references_for_testing(std::nullopt);
}

}  // namespace
}  // namespace ondrel::sheets::formula::dependency
