// Opening an SQLite file as a workbook: the header test, sheet names, column kinds and date
// encodings, the values the cells show, the read-only reasons and the preview.
#include "sheets/sqlite_file/abertura.hpp"

#include "sheets/tests/sqlite_file/banco_de_teste.hpp"

#include <fmt/format.h>
#include <fstream>

namespace ondrel::sheets::sqlite_file {
namespace {

using namespace teste;

std::vector<std::string> textos_da_aba(const Sheet& sheet, std::size_t linha) {
    std::vector<std::string> out;
    for (const Cell& c : sheet.rows.get().at(linha).cells) {
        switch (c.value.kind()) {
            case CellValueKind::number: out.push_back("n:" + fmt::format("{}", c.value.as_number())); break;
            case CellValueKind::boolean: out.push_back(c.value.as_bool() ? "b:true" : "b:false"); break;
            case CellValueKind::empty: out.push_back("-"); break;
            case CellValueKind::datetime: out.push_back("d:" + c.value.text()); break;
            default: out.push_back("s:" + c.value.text()); break;
        }
    }
    return out;
}

const TabelaDoSqlite& tabela(const Workbook& livro, std::string_view nome) {
    const auto& ts = livro.origem_sqlite->tabelas;
    const auto it = std::find_if(ts.begin(), ts.end(), [&](const TabelaDoSqlite& t) { return t.tabela == nome; });
    EXPECT_NE(it, ts.end()) << nome;
    return *it;
}

const Sheet& aba(const Workbook& livro, std::string_view nome) {
    return livro.sheets.at(*find_sheet_index(livro.sheets, nome));
}

TEST(AberturaSqlite, FileThatIsNotADatabaseIsRefusedBeforeSqliteSeesIt) {
    ondrel::testing::TempDir dir;
    const auto escrever = [&](const char* nome, std::string bytes) {
        std::ofstream(dir / nome, std::ios::binary) << bytes;
        return dir / nome;
    };
    struct Caso {
        std::filesystem::path caminho;
        std::string_view codigo;
    };
    const Caso casos[] = {
        {dir / "faltando.sqlite", "io"},
        {escrever("curto.sqlite", "SQLite for"), "nao_e_sqlite"},
        {escrever("outro.sqlite", std::string("SQLite format 4\0xxxxxxxx", 24)), "nao_e_sqlite"},
        {escrever("texto.sqlite", "nome,valor\nana,1\nbruno,2\n"), "nao_e_sqlite"},
    };
    for (const auto& c : casos) {
        const auto r = abrir_sqlite(c.caminho, kLinhasDaGrade, kLinhasDaGrade);
        ASSERT_FALSE(r.has_value()) << c.caminho;
        EXPECT_EQ(r.error().codigo(), c.codigo) << c.caminho;
        if (c.codigo == "nao_e_sqlite") {
            EXPECT_EQ(std::get<SqliteSaveError::NaoESqlite>(r.error().v).caminho, c.caminho.string());
        }
    }
}

TEST(AberturaSqlite, EmptyDatabaseGivesOneEmptySheet) {
    ondrel::testing::TempDir dir;
    criar_banco(dir / "vazio.sqlite", "PRAGMA user_version = 3;");
    const auto livro = abrir_sqlite(dir / "vazio.sqlite", kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    ASSERT_EQ(livro->sheets.size(), 1u);
    EXPECT_EQ(livro->sheets[0].name, "Plan1");
    EXPECT_TRUE(livro->sheets[0].rows.empty());
    ASSERT_TRUE(livro->origem_sqlite.has_value());
    EXPECT_TRUE(livro->origem_sqlite->tabelas.empty());
}

TEST(AberturaSqlite, SheetNamesAreCleanedCutAndMadeUnique) {
    const std::string quarenta(40, 'x');
    const std::string quarenta_y = std::string(35, 'x') + "yyyyy";
    struct Caso {
        std::string tabela;
        std::string aba;
    };
    const Caso casos[] = {
        {"Vendas", "Vendas"},
        {"vendas", "vendas (2)"},
        {"VENDAS", "VENDAS (3)"},
        {"a/b:c", "a_b_c"},
        {"x*?[\\]", "x_____"},
        {"' ' '", "Tabela"},
        {" 'Caixa' ", "Caixa"},
        {"''Notas''", "Notas"},
        {quarenta, std::string(31, 'x')},
        {quarenta_y, std::string(27, 'x') + " (2)"},
        {"Ação", "Ação"},
        {"AÇÃO", "AÇÃO (2)"},
    };
    std::unordered_set<std::string> usadas;
    for (const auto& c : casos) EXPECT_EQ(nome_de_aba_unico(c.tabela, usadas), c.aba) << c.tabela;
}

TEST(AberturaSqlite, DateTextForms) {
    struct Caso {
        std::string_view texto;
        std::optional<FormatoDeData> formato;
    };
    const Caso casos[] = {
        {"2024-03-05", FormatoDeData::iso_data},
        {"2024-03-05 10:00:00", FormatoDeData::iso_data_hora},
        {"2024-03-05T23:59:59", FormatoDeData::iso_data_hora_t},
        {"2024-02-30", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-03-05 24:00:00", std::nullopt},
        {"2024-03-05X10:00:00", std::nullopt},
        {"2024-03-05 10:00", std::nullopt},
        {"2024-3-5", std::nullopt},
        {"05/03/2024", std::nullopt},
        {"2024-03-05T10:00:00Z", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(formato_de_data_do_texto(c.texto), c.formato) << c.texto;
}

TEST(AberturaSqlite, DeclaredTypeGivesColumnKindInPriorityOrder) {
    struct Caso {
        std::string_view declarado;
        TipoDaColuna tipo;
    };
    const Caso casos[] = {
        {"BOOLEAN", TipoDaColuna::sim_nao}, {"boolint", TipoDaColuna::sim_nao},  {"INTEGER", TipoDaColuna::inteiro},
        {"bigint", TipoDaColuna::inteiro},  {"POINT", TipoDaColuna::inteiro},    {"VARCHAR(20)", TipoDaColuna::texto},
        {"CLOB", TipoDaColuna::texto},      {"BLOB", TipoDaColuna::binario},     {"  ", TipoDaColuna::texto},
        {"", TipoDaColuna::texto},          {"DOUBLE", TipoDaColuna::numero},    {"real", TipoDaColuna::numero},
        {"DATETIME", TipoDaColuna::data},   {"timestamp", TipoDaColuna::data},   {"DECIMAL(10,2)", TipoDaColuna::numero},
        {"DATE TEXT", TipoDaColuna::texto},
    };
    for (const auto& c : casos) EXPECT_EQ(tipo_do_declarado(c.declarado), c.tipo) << c.declarado;
}

TEST(AberturaSqlite, KeyColumnsAndQuotedIdentifiers) {
    const std::vector<ColunaDoSqlite> colunas{{"id", "INTEGER", TipoDaColuna::inteiro, 1, {}},
                                              {"nome", "TEXT", TipoDaColuna::texto, 0, {}},
                                              {"cod", "TEXT", TipoDaColuna::texto, 2, {}}};
    const auto chave = key_columns(colunas);
    ASSERT_EQ(chave.size(), 2u);
    EXPECT_EQ(chave[0]->nome, "id");
    EXPECT_EQ(chave[1]->nome, "cod");
    const std::vector<std::string> nomes{"Valor \"bruto\"", "it's", "[a]", ""};
    const std::vector<std::string> esperado{"\"Valor \"\"bruto\"\"\"", "\"it's\"", "\"[a]\"", "\"\""};
    EXPECT_EQ(quote_sql_identifiers(nomes), esperado);
}

class AberturaDeBanco : public ::testing::Test {
protected:
    ondrel::testing::TempDir dir;
    std::filesystem::path caminho = dir / "loja.sqlite";
};

TEST_F(AberturaDeBanco, TablesViewsKeysOrderAndCells) {
    criar_banco(caminho, R"(
        CREATE TABLE clientes (id INTEGER PRIMARY KEY, nome TEXT, ativo BOOLEAN, foto BLOB);
        INSERT INTO clientes VALUES (2, 'Bia', 1, x'010203'), (1, 'Ana', 0, NULL), (3, NULL, 2, NULL);
        CREATE TABLE "pares ""x""" (b TEXT, a INTEGER, v REAL, PRIMARY KEY (b, a)) WITHOUT   ROWID;
        INSERT INTO "pares ""x""" VALUES ('z', 1, 1.5), ('a', 2, 2.5), ('a', 1, NULL);
        CREATE TABLE log (msg TEXT);
        INSERT INTO log VALUES ('um'), ('dois');
        CREATE VIEW ativos AS SELECT nome FROM clientes WHERE ativo = 1 ORDER BY id DESC;
        CREATE TABLE ordem (k TEXT PRIMARY KEY, nome TEXT);
        INSERT INTO ordem VALUES ('b', 'primeiro'), ('a', 'segundo');
    )");
    const auto livro = abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    ASSERT_EQ(livro->sheets.size(), 5u);
    EXPECT_EQ(livro->origem_sqlite->caminho, caminho.string());

    const auto& clientes = tabela(*livro, "clientes");
    EXPECT_FALSE(clientes.somente_leitura.has_value());
    EXPECT_FALSE(clientes.sem_rowid);
    EXPECT_EQ(clientes.total_de_linhas, 3u);
    EXPECT_EQ(clientes.colunas[0].chave, 1u);
    EXPECT_EQ(clientes.colunas[2].tipo, TipoDaColuna::sim_nao);
    EXPECT_EQ(clientes.colunas[3].tipo, TipoDaColuna::binario);
    const Sheet& s = aba(*livro, "clientes");
    EXPECT_EQ(s.max_col, 4u);
    EXPECT_TRUE(s.rows_loaded);
    EXPECT_EQ(textos_da_aba(s, 0), (std::vector<std::string>{"s:id", "s:nome", "s:ativo", "s:foto"}));
    EXPECT_EQ(textos_da_aba(s, 1), (std::vector<std::string>{"n:1", "s:Ana", "b:false", "-"}));
    EXPECT_EQ(textos_da_aba(s, 2), (std::vector<std::string>{"n:2", "s:Bia", "b:true", "s:Binário (3 bytes)"}));
    EXPECT_EQ(textos_da_aba(s, 3), (std::vector<std::string>{"n:3", "-", "n:2", "-"}));

    const auto& pares = tabela(*livro, "pares \"x\"");
    EXPECT_TRUE(pares.sem_rowid);
    EXPECT_EQ(pares.colunas[0].chave, 1u);
    EXPECT_EQ(pares.colunas[1].chave, 2u);
    const Sheet& p = aba(*livro, pares.aba);
    EXPECT_EQ(textos_da_aba(p, 1), (std::vector<std::string>{"s:a", "n:1", "-"}));
    EXPECT_EQ(textos_da_aba(p, 2), (std::vector<std::string>{"s:a", "n:2", "n:2.5"}));
    EXPECT_EQ(textos_da_aba(p, 3), (std::vector<std::string>{"s:z", "n:1", "n:1.5"}));

    EXPECT_EQ(tabela(*livro, "log").somente_leitura, SomenteLeitura::sem_chave());
    const auto& ativos = tabela(*livro, "ativos");
    EXPECT_TRUE(ativos.visao);
    EXPECT_EQ(ativos.somente_leitura, SomenteLeitura::visao());

    // An ordinary table comes out in rowid order whatever its declared key says.
    const Sheet& o = aba(*livro, "ordem");
    EXPECT_EQ(textos_da_aba(o, 1)[1], "s:primeiro");
    EXPECT_EQ(textos_da_aba(o, 2)[1], "s:segundo");
}

TEST_F(AberturaDeBanco, DateEncodingsAreDetectedAndShownAsDateTimes) {
    criar_banco(caminho, R"(
        CREATE TABLE d (id INTEGER PRIMARY KEY, iso TEXT, misto TEXT, ep DATE, pequeno DATE, jul DATETIME,
                        hora TEXT, ht TEXT, nulos TEXT);
        INSERT INTO d VALUES (1, '2024-03-05', '2024-03-05', 1700000000, 100, 2460000.5,
                              '2024-03-05 10:00:00', '2024-03-05T10:00:00', NULL);
        INSERT INTO d VALUES (2, NULL, '2024-03-05 10:00:00', NULL, NULL, NULL, NULL, NULL, NULL);
    )");
    const auto livro = abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    const auto& cols = tabela(*livro, "d").colunas;
    struct Caso {
        std::size_t coluna;
        TipoDaColuna tipo;
        std::optional<FormatoDeData> formato;
        std::string celula;
    };
    const Caso casos[] = {
        {1, TipoDaColuna::data, FormatoDeData::iso_data, "d:2024-03-05T00:00:00"},
        {2, TipoDaColuna::texto, std::nullopt, "s:2024-03-05"},
        {3, TipoDaColuna::data, FormatoDeData::epoch, "d:2023-11-14T22:13:20"},
        {4, TipoDaColuna::data, std::nullopt, "n:100"},
        {5, TipoDaColuna::data, FormatoDeData::juliano, "d:2023-02-25T00:00:00"},
        {6, TipoDaColuna::data, FormatoDeData::iso_data_hora, "d:2024-03-05T10:00:00"},
        {7, TipoDaColuna::data, FormatoDeData::iso_data_hora_t, "d:2024-03-05T10:00:00"},
        {8, TipoDaColuna::texto, std::nullopt, "-"},
    };
    const auto primeira = textos_da_aba(aba(*livro, "d"), 1);
    for (const auto& c : casos) {
        EXPECT_EQ(cols[c.coluna].tipo, c.tipo) << cols[c.coluna].nome;
        EXPECT_EQ(cols[c.coluna].formato_de_data, c.formato) << cols[c.coluna].nome;
        EXPECT_EQ(primeira[c.coluna], c.celula) << cols[c.coluna].nome;
    }
}

TEST_F(AberturaDeBanco, DateDetectionLooksOnlyAtTheFirstThousandRows) {
    criar_banco(caminho, R"(
        CREATE TABLE d (id INTEGER PRIMARY KEY, quando TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
        INSERT INTO d SELECT i, '2024-01-01' FROM n;
        INSERT INTO d VALUES (1001, 'depois');
    )");
    const auto livro = abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    EXPECT_EQ(tabela(*livro, "d").colunas[1].formato_de_data, FormatoDeData::iso_data);
    const Sheet& s = aba(*livro, "d");
    EXPECT_EQ(textos_da_aba(s, 1000)[1], "d:2024-01-01T00:00:00");
    EXPECT_EQ(textos_da_aba(s, 1001)[1], "s:depois");
}

TEST_F(AberturaDeBanco, TableAboveTheGridIsReadOnlyWithItsFirstRowsLoaded) {
    criar_banco(caminho, R"(
        CREATE TABLE g (id INTEGER PRIMARY KEY);
        INSERT INTO g VALUES (1), (2), (3), (4), (5);
    )");
    const auto livro = abrir_sqlite(caminho, 4, 4);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    EXPECT_EQ(tabela(*livro, "g").somente_leitura, SomenteLeitura(AcimaDaGrade{5}));
    EXPECT_EQ(tabela(*livro, "g").total_de_linhas, 5u);
    EXPECT_EQ(aba(*livro, "g").rows.size(), 5u);  // the header and four records
}

TEST_F(AberturaDeBanco, KeyBeyondWhatADoubleCarriesMakesTheTableReadOnly) {
    criar_banco(caminho, R"(
        CREATE TABLE grande (id INTEGER PRIMARY KEY, v TEXT);
        INSERT INTO grande VALUES (9007199254740993, 'a'), (1, 'b');
        CREATE TABLE limite (id INTEGER PRIMARY KEY, v TEXT);
        INSERT INTO limite VALUES (9007199254740992, 'a'), (-9007199254740992, 'b');
        CREATE TABLE negativo (a TEXT, id INTEGER, PRIMARY KEY (a, id));
        INSERT INTO negativo VALUES ('x', -9007199254740993);
        CREATE TABLE texto (id TEXT PRIMARY KEY);
        INSERT INTO texto VALUES ('99999999999999999999');
    )");
    const auto livro = abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    EXPECT_EQ(tabela(*livro, "grande").somente_leitura, SomenteLeitura::sem_chave());
    EXPECT_EQ(tabela(*livro, "negativo").somente_leitura, SomenteLeitura::sem_chave());
    EXPECT_FALSE(tabela(*livro, "limite").somente_leitura.has_value());
    EXPECT_FALSE(tabela(*livro, "texto").somente_leitura.has_value());
}

TEST_F(AberturaDeBanco, PreviewKeepsItsRowsAndCountsTheFirstTableInFull) {
    criar_banco(caminho, R"(
        CREATE TABLE grande (id INTEGER PRIMARY KEY, v TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
        INSERT INTO grande SELECT i, 'v' || i FROM n;
        CREATE TABLE pequena (id INTEGER PRIMARY KEY);
        INSERT INTO pequena VALUES (1);
    )");
    const auto previa = abrir_sqlite_previa(caminho, kLinhasDaGrade, 200);
    ASSERT_TRUE(previa.has_value()) << previa.error().message();
    EXPECT_EQ(previa->linhas_da_primeira, 5001u);
    ASSERT_EQ(previa->livro.sheets.size(), 2u);
    EXPECT_EQ(previa->livro.sheets[0].rows.size(), 200u);
    EXPECT_EQ(textos_da_aba(previa->livro.sheets[0], 199)[1], "s:v199");
    EXPECT_EQ(previa->livro.sheets[1].rows.size(), 2u);
    for (const Sheet& s : previa->livro.sheets) EXPECT_FALSE(s.rows_loaded) << s.name;
    EXPECT_FALSE(previa->livro.origem_sqlite->tabelas[0].linhas_carregadas.has_value());
}

TEST_F(AberturaDeBanco, EndlessViewStopsAtTheDeadlineInsteadOfHanging) {
    criar_banco(caminho, R"(
        CREATE TABLE t (id INTEGER PRIMARY KEY);
        CREATE VIEW sem_fim AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n;
    )");
    const auto inicio = std::chrono::steady_clock::now();
    const auto livro = detail::abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade, std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    ASSERT_FALSE(livro.has_value());
    EXPECT_EQ(livro.error().codigo(), "banco");
    EXPECT_EQ(std::get<SqliteSaveError::Banco>(livro.error().v).mensagem, "a leitura de \"sem_fim\" passou de 1 s");
}

TEST_F(AberturaDeBanco, MaliciousSchemaCannotRunFunctionsWithSideEffects) {
    // With the schema distrusted, a view may not call functions that are not marked harmless.
    criar_banco(caminho, R"(
        CREATE TABLE t (id INTEGER PRIMARY KEY);
        CREATE VIEW v AS SELECT load_extension('/tmp/nada.so') AS x;
    )");
    const auto livro = abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_FALSE(livro.has_value());
    EXPECT_EQ(livro.error().codigo(), "banco");
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
