// Databases built and read back by the sqlite3 command-line program: what opens as sheets, what
// a save leaves in the file, and how a save behaves beside another sqlite3 process.
#include "core/tests/interop/zip_tools.hpp"
#include "sheets/sqlite_file/diferencas.hpp"
#include "sheets/sqlite_file/salvamento.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ondrel::sheets::sqlite_file {
namespace {

using ondrel::testing::run;
using ondrel::testing::sh;

std::string cli(const std::filesystem::path& banco, const std::string& sql) {
    const auto ran = run("sqlite3 -batch " + sh(banco) + " " + sh(std::filesystem::path(sql)));
    EXPECT_EQ(ran.status, 0) << ran.output;
    return ran.output;
}

const TabelaDoSqlite& tabela_de(const Workbook& livro, std::string_view nome) {
    const auto& ts = livro.origem_sqlite->tabelas;
    return *std::find_if(ts.begin(), ts.end(), [&](const TabelaDoSqlite& t) { return t.tabela == nome; });
}

Sheet& aba_de(std::vector<Sheet>& sheets, std::string_view nome) { return sheets.at(*find_sheet_index(sheets, nome)); }

class SqliteCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("sqlite3 -version").status != 0) GTEST_SKIP() << "sqlite3 ausente";
    }
    ondrel::testing::ScratchDir dir;
    std::filesystem::path banco = dir / "loja.sqlite";
};

TEST_F(SqliteCli, EveryKindOfTableOpensAsTheProgramBuiltIt) {
    const std::string nome_longo = std::string(31, 'L');
    cli(banco, R"(
        CREATE TABLE inteiro (id INTEGER PRIMARY KEY, v TEXT);
        INSERT INTO inteiro VALUES (2, 'dois'), (1, 'um');
        CREATE TABLE texto (cod TEXT PRIMARY KEY, v REAL);
        INSERT INTO texto VALUES ('b', 1.25), ('a', NULL);
        CREATE TABLE composta (a TEXT, b INTEGER, PRIMARY KEY (b, a)) WITHOUT ROWID;
        INSERT INTO composta VALUES ('y', 2), ('x', 2), ('z', 1);
        CREATE VIEW visao AS SELECT v FROM inteiro;
        CREATE TABLE solta (v TEXT);
        CREATE TABLE datas (id INTEGER PRIMARY KEY, ok BOOLEAN, ep TIMESTAMP, jul DATE, iso TEXT, b BLOB);
        INSERT INTO datas VALUES (1, 1, 1700000000, julianday('2024-03-05 18:00:00'), '2024-03-05 08:09:10', randomblob(5));
        CREATE TABLE grande (id INTEGER PRIMARY KEY);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1048576) INSERT INTO grande SELECT i FROM n;
        CREATE TABLE enorme (id INTEGER PRIMARY KEY);
        INSERT INTO enorme VALUES (9007199254740993);
        CREATE TABLE "Mes/01" (id INTEGER PRIMARY KEY);
        CREATE TABLE "mes_01" (id INTEGER PRIMARY KEY);
    )");
    cli(banco, "CREATE TABLE \"" + nome_longo + "A\" (id INTEGER PRIMARY KEY); CREATE TABLE \"" + nome_longo +
                   "B\" (id INTEGER PRIMARY KEY);");
    const auto livro = abrir_sqlite(banco, kLinhasDaGrade, kLinhasDaGrade);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();

    std::vector<std::string> abas;
    for (const auto& s : livro->sheets) abas.push_back(s.name);
    EXPECT_EQ(abas, (std::vector<std::string>{"inteiro", "texto", "composta", "visao", "solta", "datas", "grande", "enorme",
                                              "Mes_01", "mes_01 (2)", nome_longo, std::string(27, 'L') + " (2)"}));

    const auto celula = [&](std::string_view aba, std::size_t r, std::size_t c) {
        return cell_at(livro->sheets.at(*find_sheet_index(livro->sheets, aba)), r, c)->value;
    };
    EXPECT_EQ(celula("inteiro", 1, 1), CellValue::string("um"));
    EXPECT_EQ(celula("composta", 1, 0), CellValue::string("z"));
    EXPECT_EQ(celula("composta", 2, 0), CellValue::string("x"));
    EXPECT_EQ(celula("composta", 3, 0), CellValue::string("y"));
    EXPECT_EQ(celula("datas", 1, 1), CellValue::boolean(true));
    EXPECT_EQ(celula("datas", 1, 2), CellValue::datetime("2023-11-14T22:13:20"));
    EXPECT_EQ(celula("datas", 1, 3), CellValue::datetime("2024-03-05T18:00:00"));
    EXPECT_EQ(celula("datas", 1, 4), CellValue::datetime("2024-03-05T08:09:10"));
    EXPECT_EQ(celula("datas", 1, 5), CellValue::string("Binário (5 bytes)"));

    EXPECT_EQ(tabela_de(*livro, "visao").somente_leitura, SomenteLeitura::visao());
    EXPECT_EQ(tabela_de(*livro, "solta").somente_leitura, SomenteLeitura::sem_chave());
    EXPECT_EQ(tabela_de(*livro, "enorme").somente_leitura, SomenteLeitura::sem_chave());
    EXPECT_EQ(tabela_de(*livro, "grande").somente_leitura, SomenteLeitura(AcimaDaGrade{1'048'576}));
    EXPECT_EQ(livro->sheets.at(6).rows.size(), 1'048'576u);
    EXPECT_FALSE(tabela_de(*livro, "composta").somente_leitura.has_value());
}

class SalvamentoCli : public SqliteCli {
protected:
    void SetUp() override {
        SqliteCli::SetUp();
        if (IsSkipped()) return;
        cli(banco, R"(
            CREATE TABLE itens (id INTEGER PRIMARY KEY, nome TEXT NOT NULL, quando DATE, ok BOOLEAN);
            INSERT INTO itens VALUES (1, 'a', 1700000000, 1), (2, 'b', 1700003600, 0), (3, 'c', NULL, NULL);
            CREATE TABLE par (x TEXT, y INTEGER, v TEXT, PRIMARY KEY (x, y)) WITHOUT ROWID;
            INSERT INTO par VALUES ('k', 1, 'um'), ('k', 2, 'dois');
        )");
        auto livro = abrir_sqlite(banco, kLinhasDaGrade, kLinhasDaGrade);
        ASSERT_TRUE(livro.has_value()) << livro.error().message();
        aberto = std::move(*livro);
        editadas = aberto.sheets;
    }
    ResultadoSqlite<ResumoDoSalvamento> salvar() { return salvar_sqlite(*aberto.origem_sqlite, aberto.sheets, editadas); }

    Workbook aberto;
    std::vector<Sheet> editadas;
};

TEST_F(SalvamentoCli, TheProgramReadsExactlyTheSavedRows) {
    auto& itens = aba_de(editadas, "itens").rows.make_mut();
    itens[1].cells[2] = Cell(CellValue::datetime("2024-01-02T03:04:05"));
    itens[2].cells[3] = Cell(CellValue::boolean(true));
    itens[3] = Row{};
    Row nova;
    nova.cells = {Cell(), Cell(CellValue::string("d")), Cell(CellValue::datetime("2024-01-01T00:00:00")), Cell()};
    itens.push_back(nova);
    auto& par = aba_de(editadas, "par").rows.make_mut();
    par[1].cells[2] = Cell(CellValue::string("UM"));
    Row p;
    p.cells = {Cell(CellValue::string("z")), Cell(CellValue::number(7)), Cell(CellValue::string("sete"))};
    par.push_back(p);

    const auto r = salvar();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(r->chaves_atribuidas, (std::vector<ChaveAtribuida>{{"itens", 4, 0, 3}}));
    EXPECT_EQ(cli(banco, "SELECT id, nome, quando, typeof(quando), ok FROM itens ORDER BY id;"),
              "1|a|1704164645|integer|1\n2|b|1700003600|integer|1\n3|d|1704067200|integer|\n");
    EXPECT_EQ(cli(banco, "SELECT x, y, v FROM par;"), "k|1|UM\nk|2|dois\nz|7|sete\n");
}

TEST_F(SalvamentoCli, RowDifferencesSaveAndPlaceTheAssignedKeyAtTheClientsCell) {
    // The client moved the key column to the second place, changed row 1, removed row 2 and
    // added a row at its own row 812.
    const std::vector<Cell> cabecalho{Cell(CellValue::string("nome")), Cell(CellValue::string("id")),
                                      Cell(CellValue::string("quando")), Cell(CellValue::string("ok"))};
    DiferencaDaAba dif{"itens",
                       {{0, cabecalho},
                        {1, {Cell(CellValue::string("A")), Cell(CellValue::number(1)),
                             Cell(CellValue::datetime("2023-11-14T22:13:20")), Cell(CellValue::boolean(true))}},
                        {812, {Cell(CellValue::string("novo")), Cell()}}},
                       {{Cell(CellValue::string("a")), Cell(CellValue::number(1))}, {Cell(CellValue::string("b")), Cell(CellValue::number(2))}},
                       std::nullopt};
    const auto r = salvar_sqlite_com_diferencas(*aberto.origem_sqlite, aberto.sheets, editadas, std::span(&dif, 1));
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(r->resumo.updates, 1u);
    EXPECT_EQ(r->resumo.deletes, 1u);
    EXPECT_EQ(r->resumo.chaves_atribuidas, (std::vector<ChaveAtribuida>{{"itens", 812, 1, 4}}));
    EXPECT_EQ(cli(banco, "SELECT id, nome, quando FROM itens ORDER BY id;"), "1|A|1700000000\n3|c|\n4|novo|\n");
}

TEST_F(SalvamentoCli, DifferenceThatWouldDeleteUnloadedRowsIsRefused) {
    aba_de(editadas, "itens").rows_loaded = false;
    DiferencaDaAba dif{"itens",
                       {{1, {Cell(CellValue::number(1)), Cell(CellValue::string("A"))}}},
                       {{Cell(CellValue::number(1))}, {Cell(CellValue::number(2))}, {Cell(CellValue::number(3))}},
                       std::nullopt};
    const auto r = salvar_sqlite_com_diferencas(*aberto.origem_sqlite, aberto.sheets, editadas, std::span(&dif, 1));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(std::get<SqliteSaveError::Banco>(r.error().v).mensagem,
              "a aba \"itens\" ainda está carregando e a diferença apagaria 3 linha(s) para 1 alterada(s); nada foi gravado");
    EXPECT_EQ(cli(banco, "SELECT id, nome FROM itens ORDER BY id;"), "1|a\n2|b\n3|c\n");
}

TEST_F(SalvamentoCli, AnotherProcessHoldingAWriteTransactionMakesTheSaveBusy) {
    aba_de(editadas, "itens").rows.make_mut()[1].cells[1] = Cell(CellValue::string("A"));
    run("(echo 'BEGIN IMMEDIATE;'; echo \"UPDATE itens SET nome = 'outro' WHERE id = 3;\"; sleep 4; echo 'ROLLBACK;') | "
        "sqlite3 " + sh(banco) + " >/dev/null 2>&1 &");
    // Wait until the other process holds its lock.
    for (int i = 0; i < 40; ++i) {
        if (run("sqlite3 -cmd '.timeout 0' " + sh(banco) + " 'BEGIN IMMEDIATE; ROLLBACK;'").status != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto r = salvar();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().codigo(), "ocupado");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(cli(banco, "SELECT nome FROM itens ORDER BY id;"), "a\nb\nc\n");
}

TEST_F(SalvamentoCli, RecordDeletedByAnotherProcessRefusesTheWholeSave) {
    auto& itens = aba_de(editadas, "itens").rows.make_mut();
    itens[1].cells[1] = Cell(CellValue::string("A"));
    itens[2].cells[1] = Cell(CellValue::string("B"));
    cli(banco, "DELETE FROM itens WHERE id = 2;");
    const auto r = salvar();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(std::get<SqliteSaveError::Banco>(r.error().v).mensagem,
              "o registro de chave 2 de \"itens\" não existe mais no banco; nada foi gravado");
    EXPECT_EQ(cli(banco, "SELECT id, nome FROM itens ORDER BY id;"), "1|a\n3|c\n");
}

TEST_F(SqliteCli, EndlessRecursiveViewEndsTheOpenWithARefusal) {
    cli(banco, "CREATE VIEW infinita AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n;");
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = detail::abrir_sqlite(banco, kLinhasDaGrade, kLinhasDaGrade, std::chrono::seconds(2));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(15));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(std::get<SqliteSaveError::Banco>(r.error().v).mensagem, "a leitura de \"infinita\" passou de 2 s");
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
