// The SQLite workbook, CSV-as-data and query commands beside the sqlite3 program: databases the
// program builds (integer and text keys, WITHOUT ROWID, a view, no key, more rows than a sheet)
// open and save through the commands and the program reads exactly the rows expected; a save
// waits out another sqlite3 process's write lock as "ocupado" and succeeds on retry; and a CSV of
// 2,000,000 records loaded as data answers the same count and sum as the program's own import.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "core/tests/interop/zip_tools.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/sqlite_file/abertura.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/commands/sheets_sqlite/bases.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/invoke_in_process.hpp"

namespace ondrel::app::commands {
namespace {

namespace fs = std::filesystem;
using ondrel::testing::run;
using ondrel::testing::sh;
using serde::Json;
using sheets::Cell;
using sheets::CellValue;

std::string cli(const fs::path& banco, const std::string& sql) {
    const auto ran = run("sqlite3 -batch " + sh(banco) + " " + sh(fs::path(sql)));
    EXPECT_EQ(ran.status, 0) << ran.output;
    return ran.output;
}

class SqliteProgramInterop : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("sqlite3 -version").status != 0) GTEST_SKIP() << "sqlite3 ausente";
        fs::create_directories(pasta_);
        host_->state().emplace<AppDataDir>(AppDataDir{pasta_});
        host_->state().emplace<sheets_cache::WorkbookCache>();
    }
    void TearDown() override { sheets_sqlite::bases_do_sqlite().remover_base(banco_.string()); }

    std::string call(std::string command, Json args) {
        return app::testing::invoke_in_process_text(*host_, dispatcher_, command, std::move(args));
    }
    // The workbook as the front end holds it once every window is read: the opening's workbook
    // with all rows of each sheet.
    sheets::Workbook livro_inteiro() {
        const std::string aberto = call("sheets_sqlite_abrir", Json::object({{"path", banco_.string()}}));
        EXPECT_TRUE(aberto.starts_with(R"(ok: {"estado":"pronto")")) << aberto.substr(0, 200);
        auto inteiro = sheets::sqlite_file::abrir_sqlite(banco_, sheets::sqlite_file::kLinhasDaGrade,
                                                         sheets::sqlite_file::kLinhasDaGrade);
        EXPECT_TRUE(inteiro.has_value());
        for (auto& sheet : inteiro->sheets) sheet.rows_loaded = true;
        return std::move(*inteiro);
    }
    std::string salvar(const sheets::Workbook& livro) {
        return call("sheets_sqlite_salvar", Json::object({{"workbook", *serde::parse_json(serde::to_json(livro))}}));
    }

    ondrel::testing::ScratchDir dir_;
    fs::path pasta_ = dir_ / "app";
    fs::path banco_ = dir_ / "loja.sqlite";
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

sheets::Sheet& aba(sheets::Workbook& livro, std::string_view nome) {
    return livro.sheets.at(*sheets::find_sheet_index(livro.sheets, nome));
}
void acrescentar(sheets::Workbook& livro, std::string_view nome, std::vector<CellValue> valores) {
    sheets::Row row;
    for (auto& v : valores) row.cells.emplace_back(std::move(v));
    aba(livro, nome).rows.make_mut().push_back(std::move(row));
}
void trocar(sheets::Workbook& livro, std::string_view nome, std::size_t linha, std::size_t coluna, CellValue v) {
    aba(livro, nome).rows.make_mut().at(linha).cells.at(coluna) = Cell(std::move(v));
}

TEST_F(SqliteProgramInterop, EveryKindOfTableSavesWhatItCanAndTheProgramReadsIt) {
    cli(banco_, R"(
        CREATE TABLE inteiro (id INTEGER PRIMARY KEY, nome TEXT);
        INSERT INTO inteiro VALUES (1, 'a'), (2, 'b');
        CREATE TABLE texto (codigo TEXT PRIMARY KEY, nome TEXT);
        INSERT INTO texto VALUES ('x', 'um');
        CREATE TABLE semrowid (id INTEGER PRIMARY KEY, nome TEXT) WITHOUT ROWID;
        INSERT INTO semrowid VALUES (1, 's');
        CREATE TABLE semchave (nome TEXT);
        INSERT INTO semchave VALUES ('livre');
        CREATE VIEW visao AS SELECT nome FROM inteiro;
        CREATE TABLE grande (id INTEGER PRIMARY KEY, v TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1048576) INSERT INTO grande SELECT i, 'g' FROM n;
    )");
    const std::string conteudo =
        "SELECT 'inteiro', * FROM inteiro; SELECT 'texto', * FROM texto; SELECT 'semrowid', * FROM semrowid; "
        "SELECT 'semchave', * FROM semchave; SELECT 'grande', COUNT(*), SUM(v = 'g') FROM grande;";
    const struct {
        std::string nome;
        std::function<void(sheets::Workbook&)> editar;
        std::string resposta;
        std::string conteudo;
    } casos[] = {
        {"integer key: an update and an insert whose key the database assigns",
         [](sheets::Workbook& l) {
             trocar(l, "inteiro", 1, 1, CellValue::string("A"));
             acrescentar(l, "inteiro", {CellValue::empty(), CellValue::string("c")});
         },
         R"(ok: {"estado":"pronto","resultado":{"updates":1,"inserts":1,"deletes":0,"chaves_atribuidas":[{"aba":"inteiro","linha":3,"coluna":0,"valor":3}]}})",
         "inteiro|1|A\ninteiro|2|b\ninteiro|3|c\ntexto|x|um\nsemrowid|1|s\nsemchave|livre\ngrande|1048576|1048576\n"},
        {"text key left empty", [](sheets::Workbook& l) { acrescentar(l, "texto", {CellValue::empty(), CellValue::string("dois")}); },
         R"(ok: {"estado":"erro","erro":{"codigo":"chave_vazia","aba":"texto","linha":2}})",
         "inteiro|1|A\ninteiro|2|b\ninteiro|3|c\ntexto|x|um\nsemrowid|1|s\nsemchave|livre\ngrande|1048576|1048576\n"},
        {"WITHOUT ROWID key left empty", [](sheets::Workbook& l) { acrescentar(l, "semrowid", {CellValue::empty(), CellValue::string("t")}); },
         R"(ok: {"estado":"erro","erro":{"codigo":"chave_vazia","aba":"semrowid","linha":2}})",
         "inteiro|1|A\ninteiro|2|b\ninteiro|3|c\ntexto|x|um\nsemrowid|1|s\nsemchave|livre\ngrande|1048576|1048576\n"},
        {"text key given, WITHOUT ROWID row edited and a row deleted",
         [](sheets::Workbook& l) {
             acrescentar(l, "texto", {CellValue::string("y"), CellValue::string("dois")});
             trocar(l, "semrowid", 1, 1, CellValue::string("S"));
             auto& linhas = aba(l, "inteiro").rows.make_mut();
             linhas.erase(linhas.begin() + 2);
         },
         R"(ok: {"estado":"pronto","resultado":{"updates":1,"inserts":1,"deletes":1,"chaves_atribuidas":[]}})",
         "inteiro|1|A\ninteiro|3|c\ntexto|x|um\ntexto|y|dois\nsemrowid|1|S\nsemchave|livre\ngrande|1048576|1048576\n"},
        {"a view, a table without a key and one larger than a sheet are not written",
         [](sheets::Workbook& l) {
             trocar(l, "visao", 1, 0, CellValue::string("visto"));
             trocar(l, "semchave", 1, 0, CellValue::string("preso"));
             trocar(l, "grande", 1, 1, CellValue::string("mudou"));
             acrescentar(l, "semchave", {CellValue::string("novo")});
         },
         R"(ok: {"estado":"pronto","resultado":{"updates":0,"inserts":0,"deletes":0,"chaves_atribuidas":[]}})",
         "inteiro|1|A\ninteiro|3|c\ntexto|x|um\ntexto|y|dois\nsemrowid|1|S\nsemchave|livre\ngrande|1048576|1048576\n"},
    };
    for (const auto& c : casos) {
        sheets::Workbook livro = livro_inteiro();
        c.editar(livro);
        EXPECT_EQ(salvar(livro), c.resposta) << c.nome;
        EXPECT_EQ(cli(banco_, conteudo), c.conteudo) << c.nome;
    }
}

TEST_F(SqliteProgramInterop, AnotherProcessHoldingTheWriteLockMakesTheSaveBusyUntilItEnds) {
    cli(banco_, "CREATE TABLE itens (id INTEGER PRIMARY KEY, nome TEXT); INSERT INTO itens VALUES (1, 'a'), (2, 'b');");
    sheets::Workbook livro = livro_inteiro();
    trocar(livro, "itens", 1, 1, CellValue::string("A"));
    const fs::path pronto = dir_ / "travado";
    run("(echo 'BEGIN IMMEDIATE;'; echo \"UPDATE itens SET nome = 'outro' WHERE id = 2;\"; echo '.shell touch " + pronto.string() +
        "'; sleep 3; echo 'ROLLBACK;') | sqlite3 " + sh(banco_) + " >/dev/null 2>&1 &");
    for (int i = 0; i < 200 && !fs::exists(pronto); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(pronto));
    EXPECT_EQ(salvar(livro), R"(ok: {"estado":"erro","erro":{"codigo":"ocupado"}})");
    EXPECT_EQ(cli(banco_, "SELECT nome FROM itens ORDER BY id;"), "a\nb\n");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(salvar(livro), R"(ok: {"estado":"pronto","resultado":{"updates":1,"inserts":0,"deletes":0,"chaves_atribuidas":[]}})");
    EXPECT_EQ(cli(banco_, "SELECT nome FROM itens ORDER BY id;"), "A\nb\n");
}

class CsvProgramInterop : public SqliteProgramInterop {
protected:
    std::string carregar(const std::string& id, const fs::path& csv) {
        return call("sheets_csv_abrir_como_dados",
                    Json::object({{"id", id},
                                  {"path", csv.string()},
                                  {"encoding", "utf-8"},
                                  {"options", Json::object({{"delimiter", ","}, {"has_header", true}, {"sheet_name", "dados"}})}}));
    }
    std::string consultar(const std::string& sql, const std::string& base) {
        return call("sheets_consulta_executar", Json::object({{"id", "q"},
                                                              {"sql", sql},
                                                              {"workbook", *serde::parse_json(serde::to_json(sheets::Workbook{}))},
                                                              {"base", base}}));
    }
    std::set<std::string> restos() const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(pasta_ / "cache" / "consultas", ec)) out.insert(e.path().filename().string());
        return out;
    }
};

TEST_F(CsvProgramInterop, TheNextLoadSweepsFilesTouchedMoreThanADayAgo) {
    const fs::path consultas = pasta_ / "cache" / "consultas";
    fs::create_directories(consultas);
    for (const auto& [nome, quando] : {std::pair{"velho.sqlite", "25 hours ago"}, {"meio.parcial", "23 hours ago"},
                                       {"antigo.csv", "3 days ago"}, {"antigo.parcial", "2 days ago"}}) {
        ASSERT_EQ(run("touch -d " + sh(fs::path(quando)) + " " + sh(consultas / nome)).status, 0);
    }
    const fs::path csv = dir_ / "p.csv";
    std::ofstream(csv) << "a\n1\n";
    const std::string r = carregar("c", csv);
    ASSERT_TRUE(r.starts_with("ok: ")) << r;
    const auto base = fs::path(std::string(serde::parse_json(std::string_view(r).substr(4))->find("base")->as_string()));
    EXPECT_EQ(restos(), (std::set<std::string>{"meio.parcial", "antigo.csv", base.filename().string()}));
}

TEST_F(CsvProgramInterop, TwoMillionRecordsAnswerWhatTheProgramsOwnImportAnswers) {
    const fs::path csv = dir_ / "grande.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        out << "id,valor,nome\n";
        for (int i = 1; i <= 2'000'000; ++i) out << i << ',' << (i * 7) % 1000 << ",n" << i % 13 << '\n';
    }
    // Progress climbs while the load runs, and ends with the load.
    std::atomic<bool> terminou = false;
    std::uint64_t maior = 0;
    std::thread vigia([&] {
        while (!terminou) {
            const std::string p = call("sheets_consulta_progresso", Json::object({{"id", "grande"}}));
            if (p.starts_with("ok: ") && p != "ok: null") maior = std::max<std::uint64_t>(maior, std::stoull(p.substr(4)));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const std::string r = carregar("grande", csv);
    terminou = true;
    vigia.join();
    ASSERT_TRUE(r.starts_with("ok: ")) << r.substr(0, 200);
    EXPECT_GT(maior, 0U);
    EXPECT_EQ(call("sheets_consulta_progresso", Json::object({{"id", "grande"}})), "ok: null");
    auto json = serde::parse_json(std::string_view(r).substr(4));
    ASSERT_TRUE(json.has_value());
    const std::string base(json->find("base")->as_string());
    EXPECT_EQ(json->find("total_de_linhas")->as_u64(), 2'000'000U);
    EXPECT_EQ(serde::to_json_text(*json->find("cabecalhos")), R"(["id","valor","nome"])");
    auto previa = serde::from_json<sheets::Sheet>(*json->find("previa"));
    ASSERT_TRUE(previa.has_value());
    EXPECT_GT(previa->rows.size(), 1'000'000U);
    EXPECT_LE(previa->rows.size(), 1'048'576U);

    const fs::path importado = dir_ / "importado.sqlite";
    const auto importou = run("sqlite3 -batch -cmd " + sh(fs::path(".import --csv " + csv.string() + " dados")) + " " + sh(importado) +
                              " \"SELECT COUNT(*) || ',' || SUM(CAST(valor AS INTEGER)) || ',' || SUM(nome = 'n5') FROM dados;\"");
    ASSERT_EQ(importou.status, 0) << importou.output;
    const std::string& do_programa = importou.output;
    const std::string nosso = consultar("SELECT COUNT(*) AS n, SUM(valor) AS s, SUM(nome = 'n5') AS d FROM dados", base);
    auto resposta = serde::parse_json(std::string_view(nosso).substr(4));
    ASSERT_TRUE(resposta && resposta->find("resultado")) << nosso.substr(0, 300);
    const Json& linha = (*resposta->find("resultado")->find("linhas"))[0];
    const auto inteiro = [&](std::size_t i) { return std::to_string(static_cast<long long>(linha[i].find("value")->as_f64())); };
    EXPECT_EQ(inteiro(0) + "," + inteiro(1) + "," + inteiro(2) + "\n", do_programa);

    // A result may fill a sheet, not overflow it; the user's SQL cannot attach another database.
    EXPECT_NE(consultar("SELECT id FROM dados WHERE id <= 1048575", base).find(R"("total_de_linhas":1048575,)"), std::string::npos);
    EXPECT_EQ(consultar("SELECT id FROM dados WHERE id <= 1048576", base),
              R"(ok: {"estado":"erro","erro":{"codigo":"resultado_grande_demais","linhas":1048576,"limite":1048575}})");
    cli(pasta_ / "db.sqlite", "CREATE TABLE IF NOT EXISTS segredo (v TEXT);");
    EXPECT_EQ(consultar("ATTACH DATABASE '" + (pasta_ / "db.sqlite").string() + "' AS app", base),
              R"(ok: {"estado":"erro","erro":{"codigo":"proibido","acao":"attach"}})");
    EXPECT_EQ(consultar("VACUUM INTO '" + (dir_ / "copia.sqlite").string() + "'", base),
              R"(ok: {"estado":"erro","erro":{"codigo":"proibido","acao":"vacuum_into"}})");
    EXPECT_FALSE(fs::exists(dir_ / "copia.sqlite"));

    EXPECT_EQ(call("sheets_csv_fechar_dados", Json::object({{"base", base}})), "ok: null");
    EXPECT_EQ(restos(), std::set<std::string>{});

    // A cancelled load answers "cancelado" and leaves no database behind.
    std::string cancelado;
    std::thread carga([&] { cancelado = carregar("cancela", csv); });
    bool pedido = false;
    for (int i = 0; i < 2000 && !pedido; ++i) {
        const std::string p = call("sheets_consulta_progresso", Json::object({{"id", "cancela"}}));
        if (p.starts_with("ok: ") && p != "ok: null" && p != "ok: 0") {
            pedido = call("sheets_consulta_cancelar", Json::object({{"id", "cancela"}})) == "ok: true";
        }
        if (!pedido) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    carga.join();
    EXPECT_TRUE(pedido);
    EXPECT_EQ(cancelado, "cancelado");
    EXPECT_EQ(restos(), std::set<std::string>{});
}

}  // namespace
}  // namespace ondrel::app::commands
