#include "sheets/consulta/mod.hpp"

#include "sheets/tests/formula/formula_fixture.hpp"
#include "storage/sqlite/connection.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ondrel::sheets::consulta {
namespace {

using formula::testing::SheetSpec;
namespace fs = std::filesystem;

// Regiao, Valor, Data; one text among the values.
Workbook vendas() {
    return formula::testing::workbook({
        {"Vendas",
         {{"Regiao", "Valor", "Data"},
          {"Sul", "10", "@2024-01-15"},
          {"Norte", "5", "@2024-02-01"},
          {"Sul", "7", ""},
          {"Norte", "n/d", "@2024-03-01T08:30:00"},
          {},
          {"Leste", "1", ""}}},
        {"Outra", {{"x"}}},
        {"Fria", {{"1"}}, false},
    });
}

std::string celula_texto(const CellValue& v) {
    switch (v.kind()) {
        case CellValueKind::number: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", v.as_number());
            return buf;
        }
        case CellValueKind::empty:
            return "_";
        case CellValueKind::datetime:
            return "@" + v.text();
        default:
            return v.text();
    }
}

// "col,col|v,v|v,v"
std::string tabela(const ResultadoDaConsulta& r) {
    std::string out;
    for (std::size_t i = 0; i < r.colunas.size(); ++i) out += (i ? "," : "") + r.colunas[i];
    for (const auto& row : r.linhas) {
        out += '|';
        for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + celula_texto(row[i]);
    }
    return out;
}

ResultadoOuErro<ResultadoDaConsulta> rodar(const Workbook& wb, std::string_view sql, OpcoesDaConsulta opcoes = {}) {
    return run_query(wb, sql, opcoes, ControleDaConsulta{});
}

TEST(RunQuery, ResultTables) {
    const Workbook wb = vendas();
    const struct {
        std::string_view sql;
        std::string_view tabela;
        std::uint64_t ignoradas;
    } cases[] = {
        {"SELECT regiao, SUM(valor) AS total, COUNT(valor) AS n FROM Vendas GROUP BY regiao ORDER BY regiao",
         "regiao,total,n|Leste,1,1|Norte,5,1|Sul,17,2", 2},  // n/d, skipped by SUM and by COUNT
        {"select 1;", "1|1", 0},
        {"SELECT 1;;", "1|1", 0},
        {"SELECT A, B FROM vendas WHERE B = 7", "A,B|Sul,7", 0},
        {"SELECT data, data_serial, C_serial FROM [Vendas] WHERE regiao = 'Norte'",
         "data,data_serial,C_serial|@2024-02-01T00:00:00,45323,45323|@2024-03-01T08:30:00,45352.4,45352.4", 0},
        {"SELECT '2024-01-15', '2024-01-15x', x'00', NULL, 2.5",
         "'2024-01-15','2024-01-15x',x'00',NULL,2.5|@2024-01-15T00:00:00,2024-01-15x,[blob],_,2.5", 0},
        {"SELECT regiao, SUM(valor) OVER () FROM Vendas WHERE regiao = 'Sul'",
         "regiao,SUM(valor) OVER ()|Sul,17|Sul,17", 0},
        {"SELECT COUNT(*) FROM \"vendas\" WHERE 'Outra' <> ''", "COUNT(*)|5", 0},
    };
    for (const auto& c : cases) {
        const auto r = rodar(wb, c.sql);
        ASSERT_TRUE(r) << c.sql << " → " << r.error().codigo();
        EXPECT_EQ(tabela(*r), c.tabela) << c.sql;
        EXPECT_EQ(r->celulas_ignoradas, c.ignoradas) << c.sql;
        EXPECT_EQ(r->total_de_linhas, r->linhas.size()) << c.sql;
    }
    const auto r = rodar(wb, "SELECT * FROM Vendas, Outra");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->abas_lidas, (std::vector<std::string>{"Vendas", "Outra"}));
    EXPECT_TRUE(r->avisos.empty());
}

TEST(RunQuery, CodedErrors) {
    const Workbook wb = vendas();
    const struct {
        std::string_view sql;
        ErroDaConsulta erro;
    } cases[] = {
        {"   \n", erro::Vazia{}},
        {"-- nada", erro::Vazia{}},
        {"SELECT 1; SELECT 2", erro::MaisDeUmComando{{10, 11, 1, 11}}},
        {"SELECT 'abc", erro::Sintaxe{"'", "unterminated quote", PosicaoDoErro{7, 8, 1, 8}}},
        {"SELECT load_extension('x')", erro::Proibido{"load_extension"}},
        {"SELECT * FROM sqlite_master", erro::Proibido{"sqlite_master"}},
        {"DELETE FROM Vendas", erro::Proibido{"DELETE"}},
        {"ATTACH 'x.db' AS y", erro::Proibido{"attach"}},
        {"create table y(a)", erro::Proibido{"CREATE"}},
        {"SELECT * FROM Fria", erro::AbaNaoCarregada{"Fria"}},
        {"SELECT * FROM Nada", erro::TabelaDesconhecida{"Nada", PosicaoDoErro{14, 18, 1, 15}}},
        {"SELECT preco FROM Vendas", erro::ColunaDesconhecida{"preco", PosicaoDoErro{7, 12, 1, 8}}},
        {"SELECT regiao, data, SUM(valor) FROM Vendas GROUP BY regiao",
         erro::GroupBy{"data", {15, 19, 1, 16}, "SELECT regiao, data, SUM(valor) FROM Vendas GROUP BY regiao, data",
                       "GROUP BY regiao, data"}},
    };
    for (const auto& c : cases) {
        const auto r = rodar(wb, c.sql);
        ASSERT_FALSE(r) << c.sql;
        EXPECT_EQ(r.error(), c.erro) << c.sql << " → " << r.error().codigo();
    }
    const auto with_parameter = rodar(wb, "SELECT ?1");
    ASSERT_FALSE(with_parameter);
    EXPECT_EQ(with_parameter.error().codigo(), "interno");
    const auto syntax = rodar(wb, "SELECT * FROM Vendas WHERE");
    ASSERT_FALSE(syntax);
    EXPECT_EQ(syntax.error().codigo(), "sintaxe");
}

TEST(RunQuery, VacuumIntoIsRefusedAndWritesNothing) {
    const fs::path target = fs::temp_directory_path() / ("ondrel_vacuum_" + std::to_string(::getpid()) + ".db");
    fs::remove(target);
    const auto r = rodar(vendas(), "VACUUM INTO '" + target.string() + "'");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ErroDaConsulta(erro::Proibido{"vacuum_into"}));
    EXPECT_FALSE(fs::exists(target));
}

TEST(RunQuery, AmbiguousHeadersAndExcludedAreas) {
    const Workbook wb = formula::testing::workbook(
        {{"Aba", {{"Nome", "Valor", "x", "valor"}, {"a", "1", "", "2"}, {"b", "3", "", "4"}}}});
    const auto ambiguous = rodar(wb, "SELECT nome, VALOR FROM Aba");
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.error(), ErroDaConsulta(erro::NomeAmbiguo{"valor", "Aba", {"B", "D"}, {13, 18, 1, 14}}));
    const auto letters = rodar(wb, "SELECT coluna_B, coluna_D, B, D FROM Aba");
    ASSERT_TRUE(letters);
    EXPECT_EQ(tabela(*letters), "coluna_B,coluna_D,B,D|1,2,1,2|3,4,3,4");

    // A query formula's output (column D here) is not read by the query it belongs to.
    OpcoesDaConsulta opcoes;
    opcoes.areas.push_back({"aba", 0, 3, 10, 3});
    const auto excluded = rodar(wb, "SELECT valor, D FROM Aba", opcoes);
    ASSERT_TRUE(excluded);
    EXPECT_EQ(tabela(*excluded), "valor,D|1,_|3,_");
}

TEST(RunQuery, ExcelTablesAreEntriesOfTheirOwn) {
    Workbook wb = formula::testing::workbook(
        {{"Plan1", {{"titulo"}, {"", "Prod", "Qtd"}, {"", "a", "2"}, {"", "b", "3"}, {"", "Total", "5"}}}});
    SheetsTable table;
    table.name = "T1";
    table.range = "B2:XFD1048576";  // clipped to the stored cells; a totals row is left out
    table.has_totals_row = true;
    wb.sheets[0].tables.push_back(table);
    const auto r = rodar(wb, "SELECT prod, SUM(qtd) FROM t1 GROUP BY prod");
    ASSERT_TRUE(r) << r.error().codigo();
    EXPECT_EQ(tabela(*r), "prod,SUM(qtd)|Total,5|a,2|b,3");
    EXPECT_EQ(r->abas_lidas, std::vector<std::string>{"T1"});
    wb.sheets[0].tables[0].range = "B2:C5";
    const auto cut = rodar(wb, "SELECT prod FROM T1");
    ASSERT_TRUE(cut);
    EXPECT_EQ(tabela(*cut), "prod|a|b");
}

TEST(RunQuery, RowBudgetWarnsPerEntry) {
    std::vector<std::vector<std::string>> many{{"n"}};
    for (int i = 1; i <= 8; ++i) {
        many.push_back({std::to_string(i)});
        many.push_back({});  // empty rows are skipped, not counted
    }
    const Workbook wb = formula::testing::workbook({{"A1x", many}, {"B1x", {{"n"}, {"1"}}}, {"C1x", {}}});
    OpcoesDaConsulta opcoes;
    opcoes.teto_de_leitura = 5;
    const auto r = rodar(wb, "SELECT COUNT(*) FROM A1x UNION ALL SELECT COUNT(*) FROM B1x UNION ALL SELECT COUNT(*) FROM C1x",
                         opcoes);
    ASSERT_TRUE(r) << r.error().codigo();
    EXPECT_EQ(tabela(*r), "COUNT(*)|5|0|0");
    EXPECT_EQ(r->avisos, (std::vector<AvisoDeTeto>{{"teto_de_linhas", "A1x", 5, 16, 5},
                                                   {"teto_de_linhas", "B1x", 0, 1, 5}}));
    opcoes.teto_de_leitura = 8;
    const auto exact = rodar(wb, "SELECT COUNT(*) FROM A1x", opcoes);
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->avisos.empty());
}

TEST(RunQuery, ResultLimit) {
    const Workbook wb = vendas();
    const std::string cte = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ";
    const auto at_limit = rodar(wb, cte + "1048575) SELECT x FROM c");
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->total_de_linhas, 1048575u);
    EXPECT_EQ(celula_texto(at_limit->linhas.back()[0]), "1.04858e+06");
    const auto over = rodar(wb, cte + "1048576) SELECT x FROM c");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), ErroDaConsulta(erro::ResultadoGrandeDemais{1048576, 1048575}));
}

TEST(RunQuery, CancelAndDeadline) {
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
    const Workbook wb = vendas();
    const auto cancel_after = [](const ControleDaConsulta& controle, std::uint64_t progress) {
        return std::thread([controle, progress] {
            while (controle.progresso->load() < progress) std::this_thread::yield();
            controle.cancelar->store(true);
        });
    };
    {  // while SQLite runs the statement
        ControleDaConsulta controle;
        std::thread t = cancel_after(controle, 0);
        const auto r = run_query(wb, endless + "SELECT COUNT(*) FROM c", {}, controle);
        t.join();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ErroDaConsulta(erro::Cancelada{}));
    }
    {  // while rows past the result limit are counted
        OpcoesDaConsulta opcoes;
        opcoes.teto_de_resultado = 10;
        ControleDaConsulta controle;
        std::thread t = cancel_after(controle, 10);
        const auto r = run_query(wb, endless + "SELECT x FROM c", opcoes, controle);
        t.join();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ErroDaConsulta(erro::Cancelada{}));
    }
    {  // while a sheet loads: it stops within 1,024 inserts of the request
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 200'000; ++i) rows.push_back({std::to_string(i)});
        const Workbook big = formula::testing::workbook({{"Grande", rows}});
        ControleDaConsulta controle;
        std::thread t = cancel_after(controle, 5000);
        const auto r = run_query(big, "SELECT COUNT(*) FROM Grande", {}, controle);
        t.join();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ErroDaConsulta(erro::Cancelada{}));
        EXPECT_LT(controle.progresso->load(), 200'000u);
    }
    {  // nobody can cancel the worksheet function's run; its deadline ends it
        OpcoesDaConsulta opcoes;
        opcoes.prazo = std::chrono::milliseconds(100);
        const auto r = rodar(wb, endless + "SELECT COUNT(*) FROM c", opcoes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ErroDaConsulta(erro::Cancelada{}));
    }
}

TEST(RunQuery, WideHeadedSheets) {
    for (const int width : {1000, 1500}) {
        std::vector<std::string> header;
        std::vector<std::string> data;
        for (int i = 0; i < width; ++i) {
            header.push_back("campo " + std::to_string(i));
            data.push_back(std::to_string(i));
        }
        const Workbook wb = formula::testing::workbook({{"Larga", {header, data}}});
        const auto r = rodar(wb, "SELECT campo_0, campo_499, B FROM Larga");
        ASSERT_TRUE(r) << width << " " << r.error().codigo();
        EXPECT_EQ(tabela(*r), "campo_0,campo_499,B|0,499,1") << width;
        const auto last = rodar(wb, "SELECT campo_" + std::to_string(width - 1) + " FROM Larga");
        if (width == 1000) {
            ASSERT_TRUE(last) << last.error().codigo();
        } else {
            ASSERT_FALSE(last);
            EXPECT_EQ(last.error(), ErroDaConsulta(erro::AbaLargaDemais{"Larga", 1500}));
        }
    }
}

class RunQueryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ondrel_consulta_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path banco(const std::string& name, const std::string& sql) {
        const fs::path path = dir_ / name;
        auto db = storage::sqlite::Connection::open(path);
        EXPECT_TRUE(db && db->execute_batch(sql));
        return path;
    }
    fs::path dir_;
};

TEST_F(RunQueryFiles, SourcesAndBaseDatabases) {
    const Workbook wb = vendas();
    const fs::path dados = banco("fonte dados.db", "CREATE TABLE __dados_base(A, B); INSERT INTO __dados_base VALUES ('p', 2);"
                                                  "CREATE VIEW dados AS SELECT A, B, B AS preco FROM __dados_base;");
    const fs::path proprio = banco("meu.db", "CREATE TABLE clientes(nome); INSERT INTO clientes VALUES ('Ana');");
    const fs::path lixo = dir_ / "lixo.db";
    { std::FILE* f = std::fopen(lixo.c_str(), "wb"); std::fputs("isto não é um banco de dados, só texto comprido o bastante", f); std::fclose(f); }

    OpcoesDaConsulta opcoes;
    opcoes.fontes = {{"Precos", dados, "dados"}, {"Loja", proprio, std::nullopt}};
    const auto r = rodar(wb, "SELECT p.preco, c.nome FROM Precos p, Loja.clientes c", opcoes);
    ASSERT_TRUE(r) << r.error().codigo();
    EXPECT_EQ(tabela(*r), "preco,nome|2,Ana");

    // A source hides a sheet of the same name; the guard still refuses more attachments.
    opcoes.fontes = {{"Vendas", dados, "dados"}};
    const auto hidden = rodar(wb, "SELECT COUNT(*) FROM vendas", opcoes);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->abas_lidas, std::vector<std::string>{});
    EXPECT_EQ(tabela(*hidden), "COUNT(*)|1");

    opcoes.fontes = {{"Ruim", lixo, std::nullopt}};
    const auto bad = rodar(wb, "SELECT 1", opcoes);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().codigo(), "fonte_invalida");
    EXPECT_EQ(std::get<erro::FonteInvalida>(bad.error()).nome, "Ruim");

    const fs::path base = banco("base.db", "CREATE TABLE __dados_base(A, B); INSERT INTO __dados_base VALUES (1, 2);"
                                           "CREATE VIEW dados AS SELECT A, B FROM __dados_base;"
                                           "CREATE TABLE __ambiguos(nome TEXT, colunas TEXT);"
                                           "INSERT INTO __ambiguos VALUES ('valor', 'A,B');");
    OpcoesDaConsulta com_base;
    com_base.base = base;
    const auto sum = rodar(wb, "SELECT SUM(A) + SUM(B) FROM dados", com_base);
    ASSERT_TRUE(sum) << sum.error().codigo();
    EXPECT_EQ(tabela(*sum), "SUM(A) + SUM(B)|3");
    const auto amb = rodar(wb, "SELECT Valor FROM dados", com_base);
    ASSERT_FALSE(amb);
    EXPECT_EQ(amb.error(), ErroDaConsulta(erro::NomeAmbiguo{"valor", "dados", {"A", "B"}, {7, 12, 1, 8}}));
    const auto write = rodar(wb, "DELETE FROM __dados_base", com_base);
    ASSERT_FALSE(write);
    EXPECT_EQ(write.error().codigo(), "proibido");
}

TEST(RegistrosDaConsulta, ReadOnlyUris) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Dados\\vendas 2024.csv", "file:///C:/Dados/vendas%202024.csv?mode=ro"},
        {"\\\\srv\\pasta\\a.db", "file:////srv/pasta/a.db?mode=ro"},
        {"/home/ana/ação?#&.db", "file:///home/ana/a%C3%A7%C3%A3o%3F%23%26.db?mode=ro"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(uri_somente_leitura(path), uri) << path;
}

TEST(RegistrosDaConsulta, AmbiguityListOfADataDatabase) {
    auto db = storage::sqlite::Connection::open_in_memory();
    ASSERT_TRUE(db);
    EXPECT_TRUE(ler_ambiguos(*db).empty());
    ASSERT_TRUE(db->execute_batch("CREATE TABLE __ambiguos(nome TEXT, colunas TEXT);"
                                  "INSERT INTO __ambiguos VALUES ('valor', 'B,D'), (NULL, 'A'), ('x', 'C');"));
    const auto list = ler_ambiguos(*db);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], std::make_pair(std::string("valor"), std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(list[1], std::make_pair(std::string("x"), std::vector<std::string>{"C"}));
}

}  // namespace
}  // namespace ondrel::sheets::consulta
