#include "sheets/consulta/erros.hpp"

#include "serde/serde.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace ondrel::sheets::consulta {
namespace {

TEST(ErrosDaConsulta, LineAndColumn) {
    const std::string text = "select x\n  from y";  // second line starts at byte 9
    EXPECT_EQ(linha_e_coluna(text, 0), std::make_pair(std::uint64_t{1}, std::uint64_t{1}));
    EXPECT_EQ(linha_e_coluna(text, 11), std::make_pair(std::uint64_t{2}, std::uint64_t{3}));
    EXPECT_EQ(linha_e_coluna(text, 999), std::make_pair(std::uint64_t{2}, std::uint64_t{9}));
    // "ção x": ç and ã are two bytes each; offset 3 falls inside ã and moves back to it.
    EXPECT_EQ(linha_e_coluna("ção x", 3), std::make_pair(std::uint64_t{1}, std::uint64_t{2}));
    EXPECT_EQ(linha_e_coluna("ção x", 6), std::make_pair(std::uint64_t{1}, std::uint64_t{5}));
    EXPECT_EQ(linha_e_coluna("a\rb", 2), std::make_pair(std::uint64_t{1}, std::uint64_t{3}));
}

TEST(ErrosDaConsulta, TranslatesSqliteFailures) {
    const auto pos = [](std::uint64_t i, std::uint64_t f, std::uint64_t l, std::uint64_t c) {
        return PosicaoDoErro{i, f, l, c};
    };
    const struct {
        std::string_view sql;
        FalhaSqlite falha;
        std::optional<std::string> acao;
        ErroDaConsulta esperado;
    } cases[] = {
        {"select 1", {SQLITE_ERROR, "whatever", {}}, "ATTACH", erro::Proibido{"ATTACH"}},
        {"select 1", {SQLITE_INTERRUPT, "interrupted", {}}, {}, erro::Cancelada{}},
        {"update t set a=1", {SQLITE_READONLY, "attempt to write a readonly database", {}}, {},
         erro::Proibido{"UPDATE"}},
        {"select 1", {SQLITE_AUTH, "not authorized", {}}, {}, erro::Proibido{"?"}},
        {"select * from vendas", {SQLITE_ERROR, "no such table: main.vendas", {}}, {},
         erro::TabelaDesconhecida{"vendas", pos(14, 20, 1, 15)}},
        {"select 1", {SQLITE_ERROR, "no such table: temp.main.x", {}}, {},
         erro::TabelaDesconhecida{"main.x", std::nullopt}},
        {"select t.preco from t", {SQLITE_ERROR, "no such column: t.preco", {}}, {},
         erro::ColunaDesconhecida{"t.preco", std::nullopt}},
        {"select 'preco', preco, preco", {SQLITE_ERROR, "no such column: preco", {}}, {},
         erro::ColunaDesconhecida{"preco", pos(16, 21, 1, 17)}},
        {"select a from x join y", {SQLITE_ERROR, "ambiguous column name: a", 7}, {},
         erro::ColunaAmbiguaNoJoin{"a", pos(7, 8, 1, 8)}},
        {"select a from from", {SQLITE_ERROR, "near \"from\": syntax error", {}}, {},
         erro::Sintaxe{"from", "near \"from\": syntax error", pos(9, 13, 1, 10)}},
        {"select (1", {SQLITE_ERROR, "near \"(\": syntax error", {}}, {},
         erro::Sintaxe{"(", "near \"(\": syntax error", std::nullopt}},
        {"select * from   ", {SQLITE_ERROR, "incomplete input", {}}, {},
         erro::Sintaxe{std::nullopt, "incomplete input", pos(13, 13, 1, 14)}},
        {"select * from x y z", {SQLITE_ERROR, "syntax error", 18}, {},
         erro::Sintaxe{std::nullopt, "syntax error", pos(18, 19, 1, 19)}},
        {"select 1", {SQLITE_ERROR, "disk I/O error", {}}, {}, erro::Interno{"disk I/O error"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(traduzir_erro_sqlite(c.sql, c.falha, c.acao), c.esperado) << c.falha.mensagem;
    }
}

TEST(ErrosDaConsulta, SerializedWithCodigoFirst) {
    const ErroDaConsulta e = erro::Sintaxe{std::nullopt, "incomplete input", PosicaoDoErro{13, 13, 1, 14}};
    EXPECT_EQ(e.codigo(), "sintaxe");
    EXPECT_EQ(serde::to_json(e),
              R"({"codigo":"sintaxe","perto_de":null,"mensagem":"incomplete input",)"
              R"("posicao":{"inicio":13,"fim":13,"linha":1,"coluna":14}})");
    EXPECT_EQ(serde::to_json(ErroDaConsulta(erro::Cancelada{})), R"({"codigo":"cancelada"})");
    EXPECT_EQ(serde::to_json(ErroDaConsulta(erro::ResultadoGrandeDemais{1048576, 1048575})),
              R"({"codigo":"resultado_grande_demais","linhas":1048576,"limite":1048575})");
    const auto back = serde::from_json_text<ErroDaConsulta>(serde::to_json(e));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
}

}  // namespace
}  // namespace ondrel::sheets::consulta
