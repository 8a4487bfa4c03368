// Computing the row changes of a database-backed workbook: rows matched by key, header checks,
// empty and duplicate keys, values bound in each column's encoding, partly loaded sheets.
#include "sheets/sqlite_file/mudancas.hpp"

#include "sheets/tests/sqlite_file/banco_de_teste.hpp"

namespace ondrel::sheets::sqlite_file {
namespace {

using namespace teste;

ColunaDoSqlite coluna(std::string nome, std::string declarado, std::uint32_t chave = 0,
                      std::optional<FormatoDeData> formato = std::nullopt) {
    ColunaDoSqlite c{std::move(nome), declarado, tipo_do_declarado(declarado), chave, formato};
    if (formato) c.tipo = TipoDaColuna::data;
    return c;
}

Sheet aba_com(std::string nome, std::vector<Row> rows) {
    Sheet s;
    s.name = std::move(nome);
    s.rows = RowList(std::move(rows));
    s.rows_loaded = true;
    return s;
}

// produtos(id INTEGER PRIMARY KEY, nome TEXT, preco REAL, foto BLOB)
TabelaDoSqlite produtos() {
    return {"Produtos", "produtos", false, false,
            {coluna("id", "INTEGER", 1), coluna("nome", "TEXT"), coluna("preco", "REAL"), coluna("foto", "BLOB")},
            std::nullopt, 3, std::nullopt};
}

Sheet base_de_produtos() {
    return aba_com("Produtos", {linha({t("id"), t("nome"), t("preco"), t("foto")}),
                                linha({n(1), t("caneta"), n(2.5), t("Binário (3 bytes)")}),
                                linha({n(2), t("lápis"), n(1), vazio()}),
                                linha({n(3), t("borracha"), n(0.75), vazio()})});
}

std::vector<MudancaDeLinha> mudancas(const TabelaDoSqlite& tab, const Sheet& base, const Sheet& editada) {
    OrigemSqlite origem{"/x.sqlite", {tab}};
    auto r = calcular_mudancas(origem, std::span(&base, 1), std::span(&editada, 1));
    EXPECT_TRUE(r.has_value()) << r.error().message();
    return r.value_or(std::vector<MudancaDeLinha>{});
}

SqliteSaveError erro(const TabelaDoSqlite& tab, const Sheet& base, const Sheet& editada) {
    OrigemSqlite origem{"/x.sqlite", {tab}};
    auto r = calcular_mudancas(origem, std::span(&base, 1), std::span(&editada, 1));
    EXPECT_FALSE(r.has_value());
    return r ? SqliteSaveError{SqliteSaveError::Ocupado{}} : r.error();
}

ChaveDaLinha chave_id(std::int64_t id) { return {{"id", ValorSql(id)}}; }

TEST(MudancasSqlite, EditsBecomeKeyedUpdatesInsertsAndDeletes) {
    const Sheet base = base_de_produtos();
    struct Caso {
        std::string nome;
        std::vector<Row> editada;
        std::vector<MudancaDeLinha> esperado;
    };
    const Row cab = linha({t("id"), t("nome"), t("preco"), t("foto")});
    const Caso casos[] = {
        {"uma célula",
         {cab, linha({n(1), t("caneta azul"), n(2.5)}), linha({n(2), t("lápis"), n(1)}),
          linha({n(3), t("borracha"), n(0.75)})},
         {Atualizar{"produtos", {"nome"}, {"caneta azul"}, chave_id(1)}}},
        {"ordenada por outra coluna",
         {cab, linha({n(3), t("borracha"), n(0.75)}), linha({n(1), t("caneta"), n(2.5)}), linha({n(2), t("lápis"), n(1)})},
         {}},
        {"colunas em outra ordem, e uma coluna sem título",
         {linha({t("preco"), t("foto"), vazio(), t("nome"), t("id")}), linha({n(2.5), vazio(), t("nota"), t("caneta"), n(1)}),
          linha({n(1), vazio(), vazio(), t("lápis"), n(2)}), linha({n(0.75), vazio(), vazio(), t("borracha"), n(3)})},
         {}},
        {"linha limpa é apagada",
         {cab, linha({n(1), t("caneta"), n(2.5)}), linha({vazio(), vazio(), vazio()}), linha({n(3), t("borracha"), n(0.75)})},
         {Apagar{"produtos", chave_id(2)}}},
        {"chave nova insere as colunas não binárias",
         {cab, linha({n(1), t("caneta"), n(2.5)}), linha({n(2), t("lápis"), n(1)}), linha({n(3), t("borracha"), n(0.75)}),
          linha({n(9), t("cola"), vazio()})},
         {Inserir{"produtos", "Produtos", {"id", "nome", "preco"}, {std::int64_t{9}, "cola", std::monostate{}}, std::nullopt}}},
        {"chave vazia numa chave INTEGER é atribuída pelo banco",
         {cab, linha({n(1), t("caneta"), n(2.5)}), linha({n(2), t("lápis"), n(1)}), linha({n(3), t("borracha"), n(0.75)}),
          linha({vazio(), t("cola"), n(4)})},
         {Inserir{"produtos", "Produtos", {"nome", "preco"}, {"cola", std::int64_t{4}}, AlvoDaChave{"id", 4, 0}}}},
        {"atualizações antes das remoções, na ordem das linhas",
         {cab, linha({n(3), t("borracha"), n(1)}), linha({n(2), t("lápis"), t("1")})},
         {Atualizar{"produtos", {"preco"}, {std::int64_t{1}}, chave_id(3)},
          Atualizar{"produtos", {"preco"}, {"1"}, chave_id(2)}, Apagar{"produtos", chave_id(1)}}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(mudancas(produtos(), base, aba_com("Produtos", c.editada)), c.esperado) << c.nome;
    }
}

TEST(MudancasSqlite, BadHeadersAndKeysAreRefused) {
    const Sheet base = base_de_produtos();
    const Row cab = linha({t("id"), t("nome"), t("preco"), t("foto")});
    const auto renomeada = erro(produtos(), base,
                                aba_com("Produtos", {linha({t("id"), t("produto"), t("preco"), t("foto")})}));
    const auto* cm = std::get_if<SqliteSaveError::ColunasMudaram>(&renomeada.v);
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->aba, "Produtos");
    EXPECT_EQ(cm->faltando, std::vector<std::string>{"nome"});
    EXPECT_EQ(cm->sobrando, std::vector<std::string>{"produto"});

    const auto a_mais = erro(produtos(), base,
                             aba_com("Produtos", {linha({t("id"), t("nome"), t("preco"), t("foto"), t("extra"), t("id")})}));
    ASSERT_NE(std::get_if<SqliteSaveError::ColunasMudaram>(&a_mais.v), nullptr);
    EXPECT_EQ(std::get<SqliteSaveError::ColunasMudaram>(a_mais.v).sobrando, std::vector<std::string>{"extra"});
    EXPECT_TRUE(std::get<SqliteSaveError::ColunasMudaram>(a_mais.v).faltando.empty());

    const auto repetida = erro(produtos(), base,
                               aba_com("Produtos", {cab, linha({n(1), t("a")}), linha({n(7), t("b")}), linha({n(7), t("c")})}));
    ASSERT_NE(std::get_if<SqliteSaveError::ChaveDuplicada>(&repetida.v), nullptr);
    EXPECT_EQ(std::get<SqliteSaveError::ChaveDuplicada>(repetida.v).linha, 3u);

    TabelaDoSqlite por_texto = produtos();
    por_texto.colunas[0] = coluna("id", "TEXT", 1);
    const auto sem_chave = erro(por_texto, base, aba_com("Produtos", {cab, linha({n(1), t("a")}), linha({vazio(), t("b")})}));
    ASSERT_NE(std::get_if<SqliteSaveError::ChaveVazia>(&sem_chave.v), nullptr);
    EXPECT_EQ(std::get<SqliteSaveError::ChaveVazia>(sem_chave.v).linha, 2u);
}

TEST(MudancasSqlite, KeyClassMattersAndCompositeKeysMatchWhole) {
    // A text "1" is not the integer 1: the row is a new record and the old one goes.
    EXPECT_EQ(texto_da_chave(std::vector<const Cell*>{}, std::vector<std::size_t>{}, std::vector<ColunaDoSqlite>{}), "");
    const std::vector<ColunaDoSqlite> cols{coluna("a", "TEXT", 1), coluna("b", "INTEGER", 2)};
    const Cell um_texto(t("1")), um_numero(n(1)), um_e_meio(n(1.5)), nada;
    const std::vector<std::size_t> chave{0, 1};
    const auto k = [&](const Cell& a, const Cell& b) {
        const std::vector<const Cell*> cs{&a, &b};
        return texto_da_chave(cs, chave, cols);
    };
    EXPECT_NE(k(um_texto, um_numero), k(um_numero, um_numero));
    EXPECT_NE(k(um_numero, um_e_meio), k(um_numero, um_numero));
    EXPECT_NE(k(nada, um_numero), k(Cell(t("")), um_numero));
    EXPECT_EQ(k(um_texto, um_numero), k(Cell(t("1")), Cell(n(1))));
    // Lengths are part of the form, so texts cannot run into the next value.
    EXPECT_NE(k(Cell(t("a;i1;")), nada), k(Cell(t("a")), um_numero));
}

TEST(MudancasSqlite, CellsBindInTheColumnsEncoding) {
    struct Caso {
        CellValue celula;
        std::optional<FormatoDeData> formato;
        ValorSql valor;
    };
    const Caso casos[] = {
        {n(3), std::nullopt, std::int64_t{3}},
        {n(3.5), std::nullopt, 3.5},
        {n(3), FormatoDeData::juliano, 3.0},
        {n(-0.0), std::nullopt, std::int64_t{0}},
        {n(9e15), std::nullopt, 9e15},
        {CellValue::boolean(true), std::nullopt, std::int64_t{1}},
        {CellValue::error("#N/D"), std::nullopt, "#N/D"},
        {vazio(), std::nullopt, std::monostate{}},
        {CellValue::datetime("2024-03-05T10:30:00"), std::nullopt, "2024-03-05 10:30:00"},
        {CellValue::datetime("2024-03-05T00:00:00"), std::nullopt, "2024-03-05"},
        {CellValue::datetime("2024-03-05T00:00:00.250"), std::nullopt, "2024-03-05 00:00:00"},
        {CellValue::datetime("2024-03-05T10:30:00"), FormatoDeData::iso_data, "2024-03-05"},
        {CellValue::datetime("2024-03-05T10:30:00.9"), FormatoDeData::iso_data_hora, "2024-03-05 10:30:00"},
        {CellValue::datetime("2024-03-05T10:30:00"), FormatoDeData::iso_data_hora_t, "2024-03-05T10:30:00"},
        {CellValue::datetime("2024-03-05T10:30:00"), FormatoDeData::epoch, std::int64_t{1'709'634'600}},
        {CellValue::datetime("2023-02-25T00:00:00"), FormatoDeData::juliano, 2'460'000.5},
        {CellValue::datetime("2024-03-05"), FormatoDeData::epoch, std::int64_t{1'709'596'800}},
        {CellValue::datetime("ontem"), FormatoDeData::epoch, "ontem"},
    };
    for (const auto& c : casos) {
        const Cell cell(c.celula);
        EXPECT_EQ(valor_sql_da_celula(&cell, coluna("c", "DATE", 0, c.formato)), c.valor) << cell.value.text();
    }
    EXPECT_EQ(valor_sql_da_celula(nullptr, coluna("c", "TEXT")), ValorSql{});
}

TEST(MudancasSqlite, WhichTablesAreCompared) {
    const Sheet base = base_de_produtos();
    const Row cab = linha({t("id"), t("nome"), t("preco"), t("foto")});
    // Two rows loaded of three, the second one edited: the third baseline row is not deleted.
    Sheet parcial = aba_com("Produtos", {cab, linha({n(1), t("caneta")}), linha({n(2), t("lapiseira"), n(1)})});
    parcial.rows_loaded = false;
    TabelaDoSqlite carregada = produtos();
    carregada.linhas_carregadas = 3;
    EXPECT_EQ(mudancas(carregada, base, parcial),
              (std::vector<MudancaDeLinha>{Atualizar{"produtos", {"preco"}, {std::monostate{}}, chave_id(1)},
                                           Atualizar{"produtos", {"nome"}, {"lapiseira"}, chave_id(2)}}));
    EXPECT_TRUE(mudancas(produtos(), base, parcial).empty());

    const Sheet vazia = aba_com("Produtos", {cab});
    TabelaDoSqlite visao = produtos();
    visao.somente_leitura = SomenteLeitura::visao();
    EXPECT_TRUE(mudancas(visao, base, vazia).empty());
    EXPECT_TRUE(mudancas(produtos(), base, aba_com("Outra", {cab})).empty());

    // Tables in origin order; an error in the second drops the first one's changes.
    TabelaDoSqlite segunda = produtos();
    segunda.aba = "Segunda";
    segunda.tabela = "segunda";
    Sheet base2 = base;
    base2.name = "Segunda";
    const std::vector<Sheet> bases{base, base2};
    OrigemSqlite origem{"/x.sqlite", {produtos(), segunda}};
    const std::vector<Sheet> editadas{aba_com("Produtos", {cab}), aba_com("Segunda", {cab, linha({n(1)}), linha({n(1)})})};
    const auto r = calcular_mudancas(origem, bases, editadas);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().codigo(), "chave_duplicada");
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
