// Saving from row differences: the merged sheet goes through the ordinary comparison, and the
// positions of assigned keys translate back to the client's rows and columns.
#include "sheets/sqlite_file/diferencas.hpp"

#include "sheets/tests/sqlite_file/banco_de_teste.hpp"

namespace ondrel::sheets::sqlite_file {
namespace {

using namespace teste;

std::vector<Cell> celulas(std::initializer_list<CellValue> valores) { return linha(valores).cells; }

class DiferencasSqlite : public ::testing::Test {
protected:
    TabelaDoSqlite tabela{"Itens", "itens", false, false,
                          {{"id", "INTEGER", TipoDaColuna::inteiro, 1, {}}, {"nome", "TEXT", TipoDaColuna::texto, 0, {}}},
                          std::nullopt, 3, std::nullopt};
    Sheet base = [] {
        Sheet s;
        s.name = "Itens";
        s.rows_loaded = true;
        s.rows = RowList({linha({t("id"), t("nome")}), linha({n(1), t("a")}), linha({n(2), t("b")}), linha({n(3), t("c")})});
        return s;
    }();

    std::vector<MudancaDeLinha> salvar_como(const std::vector<LinhaAlterada>& alteradas,
                                            const std::vector<std::vector<Cell>>& removidas,
                                            const std::optional<std::vector<Cell>>& cabecalho = std::nullopt) {
        auto mesclada = aplicar_diferencas(tabela, base, alteradas, removidas, cabecalho);
        EXPECT_TRUE(mesclada.has_value());
        if (!mesclada) return {};
        EXPECT_TRUE(mesclada->aba.rows_loaded);
        ultima = *mesclada;
        OrigemSqlite origem{"/x.sqlite", {tabela}};
        auto r = calcular_mudancas(origem, std::span(&base, 1), std::span(&mesclada->aba, 1));
        EXPECT_TRUE(r.has_value());
        return r.value_or(std::vector<MudancaDeLinha>{});
    }

    std::optional<AbaMesclada> ultima;
};

TEST_F(DiferencasSqlite, DifferencesBecomeTheSameChangesAsAWholeSheet) {
    struct Caso {
        std::string nome;
        std::vector<LinhaAlterada> alteradas;
        std::vector<std::vector<Cell>> removidas;
        std::optional<std::vector<Cell>> cabecalho;
        std::vector<MudancaDeLinha> esperado;
    };
    const ChaveDaLinha chave2{{"id", ValorSql(std::int64_t{2})}};
    const Caso casos[] = {
        {"linha alterada", {{2, celulas({n(2), t("B")})}}, {celulas({n(2), t("b")})}, std::nullopt,
         {Atualizar{"itens", {"nome"}, {"B"}, chave2}}},
        {"linha removida", {}, {celulas({n(2), t("b")})}, std::nullopt, {Apagar{"itens", chave2}}},
        {"diferença vazia", {}, {}, std::nullopt, {}},
        {"chave movida para outra coluna no cliente",
         {{0, celulas({t("nome"), t("id")})}, {2, celulas({t("B"), n(2)})}}, {celulas({t("b"), n(2)})}, std::nullopt,
         {Atualizar{"itens", {"nome"}, {"B"}, chave2}}},
        {"removidas com o cabeçalho de antes",
         {{0, celulas({t("nome"), t("id")})}}, {celulas({n(2), t("b")})}, celulas({t("id"), t("nome")}),
         {Apagar{"itens", chave2}}},
        {"removida que não existe na base é ignorada", {}, {celulas({n(7), t("x")})}, std::nullopt, {}},
    };
    for (const auto& c : casos) EXPECT_EQ(salvar_como(c.alteradas, c.removidas, c.cabecalho), c.esperado) << c.nome;
}

TEST_F(DiferencasSqlite, NewRowKeepsTheClientsPositionForItsAssignedKey) {
    const auto m = salvar_como({{0, celulas({t("nome"), t("id")})}, {57, celulas({t("novo"), vazio()})}}, {});
    ASSERT_EQ(m.size(), 1u);
    const auto& ins = std::get<Inserir>(m[0]);
    ASSERT_TRUE(ins.alvo_da_chave.has_value());
    ASSERT_TRUE(ultima.has_value());
    // The merged row 4 came from the client's row 57, and the key column is the client's column 1.
    EXPECT_EQ(ins.alvo_da_chave->linha, 4u);
    EXPECT_EQ(ultima->origens.at(ins.alvo_da_chave->linha), std::optional<std::uint64_t>(57));
    EXPECT_EQ(ultima->mapa.at(0), 1u);
}

TEST_F(DiferencasSqlite, HeaderThatNoLongerNamesTheColumnsIsRefused) {
    const auto r = aplicar_diferencas(tabela, base, {{0, celulas({t("id"), t("produto")})}}, {}, std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().codigo(), "colunas_mudaram");
    const auto r2 = aplicar_diferencas(tabela, base, {}, {celulas({n(1)})}, celulas({t("x")}));
    ASSERT_FALSE(r2.has_value());
    EXPECT_EQ(r2.error().codigo(), "colunas_mudaram");
}

TEST(RecusaDeAbaCarregando, NamesTheSheetAndBothCounts) {
    const auto e = recusa_de_aba_carregando("Itens", 3, 1);
    EXPECT_EQ(e.codigo(), "banco");
    EXPECT_EQ(std::get<SqliteSaveError::Banco>(e.v).mensagem,
              "a aba \"Itens\" ainda está carregando e a diferença apagaria 3 linha(s) para 1 alterada(s); nada foi gravado");
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
