#include "sheets/consulta/formulas.hpp"
#include "sheets/formula/entry_points.hpp"
#include "sheets/tests/formula/formula_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

TEST(ConsultaFunction, SpillsTheResultTable) {
    Workbook wb = testing::workbook({{"Plan1", {{"Nome", "Qtd"}, {"a", "2"}, {"b", "3"}, {"c", "x"}}}});
    const struct {
        std::string_view formula;
        std::string_view result;
    } cases[] = {
        {"CONSULTA(\"SELECT nome, qtd FROM Plan1 WHERE qtd = 3\")", "{\"nome\",\"qtd\";\"b\",3}"},
        {"SQLQUERY(\"SELECT SUM(qtd) AS s FROM Plan1\"; FALSO)", "{5}"},
        {"CONSULTA(\"SELECT 1 AS a WHERE 0\"; FALSO)", "#CALC!"},
        {"CONSULTA(\"SELECT 1 AS a WHERE 0\")", "{\"a\"}"},
        {"CONSULTA(\"SELECT 1 AS a WHERE 0\"; VERDADEIRO)", "{\"a\"}"},
        {"CONSULTA(\"SELECT 1 AS a\"; 0)", "{1}"},
        {"CONSULTA(\"SELECT 1 AS a\"; 2)", "{\"a\";1}"},
        {"CONSULTA(\"SELECT 1 AS a\"; \"yes\")", "#VALUE!"},
        {"CONSULTA(\"SELECT 1 AS a\"; 1; 2)", "#VALUE!"},
        {"CONSULTA(\"SELECT * FROM Nada\")", "#VALUE!"},
        {"CONSULTA(1/0)", "#DIV/0!"},
        {"CONSULTA(\"SELECT '2024-03-01', '2024-03-01 08:30:00', '#N/A', NULL\"; FALSO)",
         "{\"2024-03-01\",\"2024-03-01 08:30:00\",\"#N/A\",<empty>}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::show(evaluate_formula_text(wb, "Plan1", c.formula)), c.result) << c.formula;
    }
}

TEST(ConsultaFunction, DoesNotReadItsOwnSpill) {
    // D1 holds a query whose spilled result covers D1:D3; the rows holding only that output are
    // not rows of the sheet's data.
    Workbook wb = testing::workbook({{"Plan1", {{"n", "", "", "9"}, {"1", "", "", "9"}, {"2", "", "", "9"}, {"", "", "", "9"}}}});
    auto& rows = wb.sheets[0].rows.make_mut();
    rows[0].cells[3].formula = "CONSULTA(\"SELECT COUNT(*), SUM(D) FROM Plan1\")";
    rows[0].cells[3].array_formula_mut() = ArrayFormula{"D1:D3"};
    EXPECT_EQ(consulta::celulas_com_consulta(wb.sheets[0]),
              (std::vector<consulta::AreaDeConsulta>{{"Plan1", 0, 3, 2, 3}}));
    EXPECT_EQ(testing::show(evaluate_formula_text(wb, "Plan1", *rows[0].cells[3].formula)),
              "{\"COUNT(*)\",\"SUM(D)\";3,9}");
}

TEST(ConsultaFunction, SheetsNamedByTheQuery) {
    Workbook wb = testing::workbook({{"Vendas", {}}, {"Plan1", {}}, {"Plan2", {}}});
    SheetsTable table;
    table.name = "Tabela1";
    table.range = "A1:B2";
    wb.sheets[2].tables.push_back(table);
    const struct {
        std::string_view sql;
        std::vector<std::size_t> sheets;
    } cases[] = {
        {"select * from VENDAS", {0}},
        {"select 'Plan1' from tabela1", {2}},
        {"select * from [Plan1], vendas -- plan2", {0, 1}},
        {"select 'aberto from Vendas", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(consulta::abas_citadas_na_consulta(wb, c.sql), c.sheets) << c.sql;
}

}  // namespace
}  // namespace ondrel::sheets::formula
