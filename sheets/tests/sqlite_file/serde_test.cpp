// The JSON forms of a save's summary and of the row differences a client sends.
#include "serde/serde.hpp"
#include "sheets/sqlite_file/diferencas.hpp"
#include "sheets/sqlite_file/salvamento.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::sqlite_file {
namespace {

TEST(SerdeDoSalvamentoSqlite, SummaryKeepsItsKeyOrder) {
    const ResumoDoSalvamento resumo{1, 2, 0, {{"Itens", 4, 0, 10}}};
    const std::string json = serde::to_json(resumo);
    EXPECT_EQ(json, R"({"updates":1,"inserts":2,"deletes":0,"chaves_atribuidas":[{"aba":"Itens","linha":4,"coluna":0,"valor":10}]})");
    EXPECT_EQ(serde::from_json_text<ResumoDoSalvamento>(json), resumo);
}

TEST(SerdeDoSalvamentoSqlite, DifferencesReadWithAndWithoutTheirOptionalParts) {
    DiferencaDaAba cheia{"Itens",
                         {{0, {Cell(CellValue::string("id"))}}, {7, {Cell(CellValue::number(3)), Cell()}}},
                         {{Cell(CellValue::number(2))}},
                         std::vector<Cell>{Cell(CellValue::string("id"))}};
    EXPECT_EQ(serde::from_json_text<DiferencaDaAba>(serde::to_json(cheia)), cheia);
    const auto so_nome = serde::from_json_text<DiferencaDaAba>(R"({"aba":"Itens"})");
    ASSERT_TRUE(so_nome.has_value());
    EXPECT_EQ(*so_nome, (DiferencaDaAba{"Itens", {}, {}, std::nullopt}));
    EXPECT_FALSE(serde::from_json_text<DiferencaDaAba>(R"({"alteradas":[]})").has_value());
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
