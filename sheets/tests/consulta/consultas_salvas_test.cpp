#include "sheets/model/data_source.hpp"

#include "serde/serde.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

TEST(ConsultasSalvas, JsonFormLeavesOutWhatIsAbsent) {
    ConsultaSalva minima{"q1", "Vendas", "SELECT 1\nFROM x", "Plan1", "B3", {}, {}, {}, {}, {}};
    const std::string minimal_json =
        R"({"id":"q1","nome":"Vendas","sql":"SELECT 1\nFROM x","aba":"Plan1","celula":"B3"})";
    EXPECT_EQ(serde::to_json(minima), minimal_json);

    ConsultaSalva completa = minima;
    completa.ultima_execucao = "2024-05-01T10:00:00";
    completa.linhas = 4294967295u;
    completa.colunas = 0;
    completa.fontes = {{"precos", TipoDaFonte::parquet, "dados/p.parquet", "/home/ana/dados/p.parquet"},
                       {"c", TipoDaFonte::tsv, "c.tsv", std::nullopt}};
    completa.banco = OrigemDeBanco{"postgres", "db.local", 65535, "loja", "ana", std::nullopt, false};
    const std::string json = serde::to_json(completa);
    EXPECT_EQ(json.find("aceitar_certificado"), std::string::npos);
    EXPECT_NE(json.find(R"("tipo":"parquet")"), std::string::npos);
    for (const ConsultaSalva& q : {minima, completa}) {
        const auto back = serde::from_json_text<ConsultaSalva>(serde::to_json(q));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, q);
    }
    completa.banco->aceitar_certificado = true;
    EXPECT_NE(serde::to_json(completa).find(R"("aceitar_certificado":true)"), std::string::npos);
}

TEST(ConsultasSalvas, RefusesMissingAndRepeatedFields) {
    const std::string_view refused[] = {
        R"({"nome":"n","sql":"s","aba":"a","celula":"A1"})",
        R"({"id":"q","nome":"n","sql":"s","aba":"a"})",
        R"({"id":"q","id":"r","nome":"n","sql":"s","aba":"a","celula":"A1"})",
        R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1","fontes":[{"nome":"x","tipo":"csv"}]})",
        R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1","fontes":[{"nome":"x","tipo":"CSV","caminho":"c"}]})",
        R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1","banco":{"motor":"m","servidor":"s","banco":"b"}})",
        R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1","linhas":4294967296})",
        R"({"id":"q","nome":"n","sql":"s","aba":"a","celula":"A1","banco":{"motor":"m","servidor":"s","banco":"b","usuario":"u","porta":65536}})",
    };
    for (std::string_view text : refused) EXPECT_FALSE(serde::from_json_text<ConsultaSalva>(text)) << text;
}

}  // namespace
}  // namespace ondrel::sheets
