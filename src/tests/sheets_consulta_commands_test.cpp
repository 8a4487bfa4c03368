// CSV files opened as query data and the query command: the temporary databases' names and
// folder, the sweep of day-old leftovers (sparing the data this process still has open), the
// guard on `base`, the release, and query runs with their coded failures and limits. The
// dispatcher runs in the test's process.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/api/construction.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets_consulta/dados.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/sqlite/connection.hpp"

#include <fstream>
#include <set>

namespace ondrel::app::commands {
namespace {

namespace fs = std::filesystem;
using serde::Json;
using namespace std::chrono_literals;

TEST(BancoDeDados, NamesCarryTheProcessAndTheUtcTimeToTheNanosecond) {
    using std::chrono::system_clock;
    const struct {
        long pid;
        system_clock::time_point agora;
        std::string nome;
    } casos[] = {
        {4242, system_clock::time_point(1'700'000'000'123'456'789ns), "csv-4242-20231114221320123456789.sqlite"},
        {1, system_clock::time_point(0ns), "csv-1-19700101000000000000000.sqlite"},
        {77, system_clock::time_point(951'782'400'000'000'007ns), "csv-77-20000229000000000000007.sqlite"},
    };
    for (const auto& c : casos) EXPECT_EQ(sheets_consulta::nome_do_banco_de_dados(c.pid, c.agora), c.nome);
}

TEST(BancoDeDados, OnlyASqliteFileDirectlyInTheQueryFolderIsAccepted) {
    const fs::path pasta = "/dados/app";
    const std::string consultas = "/dados/app/cache/consultas/";
    const struct {
        std::string candidato;
        bool aceito;
    } casos[] = {
        {consultas + "csv-1-2.sqlite", true},
        {"/dados/app//cache/consultas/x.sqlite", true},  // compared name by name
        {consultas + "x.SQLITE", false},
        {consultas + ".sqlite", false},
        {consultas + "x.sqlite.bak", false},
        {consultas + "x", false},
        {consultas + "sub/x.sqlite", false},
        {consultas + "../consultas/x.sqlite", false},
        {consultas + "a..b.sqlite", false},
        {"/dados/app/db.sqlite", false},
        {"/dados/app/cache/x.sqlite", false},
        {"cache/consultas/x.sqlite", false},
        {"x.sqlite", false},
        {"", false},
        {"/", false},
    };
    for (const auto& c : casos) {
        const auto r = sheets_consulta::validar_banco_de_consulta(pasta, c.candidato);
        if (c.aceito) {
            EXPECT_TRUE(r.has_value()) << c.candidato;
        } else {
            EXPECT_EQ(r ? "" : r.error(), "banco de consulta fora da pasta do app: " + c.candidato);
        }
    }
}

class ConsultaCommands : public ::testing::Test {
protected:
    ConsultaCommands() {
        host_->state().emplace<AppDataDir>(AppDataDir{pasta_});
    }
    // "ok: <JSON text>" or the error text.
    std::string run(std::string command, Json args) {
        return app::testing::invoke_in_process_text(*host_, dispatcher_, command, std::move(args));
    }
    fs::path escrever(std::string_view nome, std::string_view bytes) {
        const fs::path p = temp_.path() / nome;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string abrir_como_dados(const fs::path& csv, std::string delimitador = ",") {
        Json opcoes = Json::object({{"delimiter", std::move(delimitador)}, {"has_header", true}, {"sheet_name", "dados"}});
        return run("sheets_csv_abrir_como_dados",
                   Json::object({{"id", "carga"}, {"path", csv.string()}, {"encoding", "utf-8"}, {"options", std::move(opcoes)}}));
    }
    // The `base` of a successful load.
    std::string base_de(const std::string& resposta) {
        EXPECT_TRUE(resposta.starts_with("ok: ")) << resposta;
        auto json = serde::parse_json(std::string_view(resposta).substr(std::min<std::size_t>(4, resposta.size())));
        const Json* base = json ? json->find("base") : nullptr;
        return base != nullptr ? std::string(base->as_string()) : "";
    }
    std::string consultar(std::string sql, Json extra = Json::object({})) {
        Json args = Json::object({{"id", "q"}, {"sql", std::move(sql)}, {"workbook", *serde::parse_json(serde::to_json(livro_))}});
        for (const auto& member : extra.members()) args.set(member.key(), member.value);
        return run("sheets_consulta_executar", std::move(args));
    }
    std::set<std::string> arquivos_de_consultas() const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(pasta_ / "cache" / "consultas", ec)) out.insert(e.path().filename().string());
        return out;
    }

    ondrel::testing::TempDir temp_;
    fs::path pasta_ = temp_.path() / "app";
    sheets::Workbook livro_ = [] {
        sheets::Workbook w = sheets::default_workbook();
        sheets::Sheet s = sheets::new_sheet("Vendas");
        std::vector<sheets::Row> rows(3);
        rows[0].cells = {sheets::Cell(sheets::CellValue::string("produto")), sheets::Cell(sheets::CellValue::string("qtd"))};
        rows[1].cells = {sheets::Cell(sheets::CellValue::string("a")), sheets::Cell(sheets::CellValue::number(2))};
        rows[2].cells = {sheets::Cell(sheets::CellValue::string("b")), sheets::Cell(sheets::CellValue::number(5))};
        s.rows = sheets::RowList(std::move(rows));
        s.max_col = 2;
        w.sheets = {std::move(s)};
        return w;
    }();
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(ConsultaCommands, ACsvOpensAsDataInTheQueryFolderAndIsReleased) {
    const fs::path csv = escrever("vendas.csv", "produto,qtd\na,2\nb,5\nc,7\n");
    const std::string resposta = abrir_como_dados(csv);
    const std::string base = base_de(resposta);
    // A fresh data folder gets its cache folders; the database lies directly in them.
    EXPECT_EQ(fs::path(base).parent_path(), pasta_ / "cache" / "consultas");
    EXPECT_TRUE(fs::path(base).filename().string().starts_with("csv-" + std::to_string(::getpid()) + "-"));
    EXPECT_TRUE(fs::exists(base));
    auto json = serde::parse_json(std::string_view(resposta).substr(4));
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(serde::to_json_text(*json->find("total_de_linhas")), "3");
    EXPECT_EQ(serde::to_json_text(*json->find("colunas")), "2");
    EXPECT_EQ(serde::to_json_text(*json->find("cabecalhos")), R"(["produto","qtd"])");
    EXPECT_TRUE(resposta.starts_with(R"(ok: {"base":)")) << "keys in the order the front end reads them";
    EXPECT_LT(resposta.find("\"total_de_linhas\""), resposta.find("\"previa\""));
    EXPECT_EQ(run("sheets_consulta_progresso", Json::object({{"id", "carga"}})), "ok: null");

    // Queries over the data go through `base`.
    const std::string contagem =
        R"(ok: {"estado":"pronta","resultado":{"colunas":["n","total"],"linhas":[[{"type":"number","value":3.0},{"type":"number","value":14.0}]])";
    EXPECT_EQ(consultar("SELECT COUNT(*) AS n, SUM(qtd) AS total FROM dados", Json::object({{"base", base}})).substr(0, contagem.size()),
              contagem);

    EXPECT_EQ(run("sheets_csv_fechar_dados", Json::object({{"base", base}})), "ok: null");
    EXPECT_FALSE(fs::exists(base));
    EXPECT_EQ(run("sheets_csv_fechar_dados", Json::object({{"base", base}})), "ok: null") << "already gone is released";
    const std::string fora = (pasta_ / "db.sqlite").string();
    EXPECT_EQ(run("sheets_csv_fechar_dados", Json::object({{"base", fora}})), "banco de consulta fora da pasta do app: " + fora);
}

TEST_F(ConsultaCommands, AFailedLoadLeavesNoDatabaseBehind) {
    const struct {
        std::string bytes;
        std::string delimitador;
        std::string erro;
    } casos[] = {
        {"", ",", "CSV vazio"},
        {"a:b\n1:2\n", ":", "delimitador inválido: ':'"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(abrir_como_dados(escrever("x.csv", c.bytes), c.delimitador), c.erro);
        EXPECT_EQ(arquivos_de_consultas(), std::set<std::string>{}) << c.erro;
    }
    EXPECT_EQ(abrir_como_dados(temp_.path() / "falta.csv").rfind("falha ao ler o CSV", 0), 0U);
    EXPECT_EQ(arquivos_de_consultas(), std::set<std::string>{});
}

TEST_F(ConsultaCommands, TheNextLoadSweepsDayOldLeftoversButNotDataStillOpen) {
    const std::string aberta = base_de(abrir_como_dados(escrever("v.csv", "a\n1\n")));
    const fs::path pasta = pasta_ / "cache" / "consultas";
    const auto agora = fs::file_time_type::clock::now();
    const struct {
        std::string nome;
        std::chrono::seconds idade;
        bool fica;
    } casos[] = {
        {"velho.sqlite", 25h, false},
        {"velho.parcial", 48h, false},
        {"novo.parcial", 23h, true},
        {"recente.sqlite", 1h, true},
        {"velho.csv", 72h, true},
        {"VELHO.SQLITE", 48h, true},
        {".sqlite", 48h, true},
        {"futuro.sqlite", -48h, true},
    };
    for (const auto& c : casos) {
        std::ofstream(pasta / c.nome) << "x";
        fs::last_write_time(pasta / c.nome, agora - c.idade);
    }
    fs::last_write_time(aberta, agora - 48h);
    const std::string nova = base_de(abrir_como_dados(escrever("w.csv", "b\n2\n")));
    std::set<std::string> esperados{fs::path(aberta).filename().string(), fs::path(nova).filename().string()};
    for (const auto& c : casos) {
        if (c.fica) esperados.insert(c.nome);
    }
    EXPECT_EQ(arquivos_de_consultas(), esperados);

    // Released, the same old database is swept like any other.
    ASSERT_EQ(run("sheets_csv_fechar_dados", Json::object({{"base", nova}})), "ok: null");
    EXPECT_EQ(run("sheets_csv_fechar_dados", Json::object({{"base", aberta}})), "ok: null");
    std::ofstream(aberta) << "de novo";
    fs::last_write_time(aberta, agora - 48h);
    base_de(abrir_como_dados(escrever("z.csv", "c\n3\n")));
    EXPECT_FALSE(fs::exists(aberta));
}

TEST_F(ConsultaCommands, QueriesAnswerTheirResultOrACodedError) {
    fs::create_directories(pasta_);
    {
        auto db = storage::sqlite::Connection::open(pasta_ / "db.sqlite");
        ASSERT_TRUE(db.has_value());
        ASSERT_TRUE(db->execute_batch("CREATE TABLE segredo (v TEXT); INSERT INTO segredo VALUES ('x');").has_value());
    }
    const Json fonte_do_app = Json::array({Json::object({{"nome", "s"}, {"tipo", "sqlite"}, {"caminho", (pasta_ / "db.sqlite").string()}})});
    const std::string base_fora = (pasta_ / "db.sqlite").string();
    const std::string base_maiuscula = (pasta_ / "cache" / "consultas" / "x.SQLITE").string();
    const struct {
        std::string sql;
        Json extra;
        std::string resposta;
    } casos[] = {
        {"   ", Json::object({}), R"(ok: {"estado":"erro","erro":{"codigo":"vazia"}})"},
        {"SELECT LoAd_ExTeNsIoN('x')", Json::object({}), R"(ok: {"estado":"erro","erro":{"codigo":"proibido","acao":"load_extension"}})"},
        {"SELECT produto FROM Vendas WHERE qtd > 3", Json::object({{"fontes", Json()}, {"base", Json()}, {"pastaDoLivro", Json()}}),
         R"(ok: {"estado":"pronta","resultado":{"colunas":["produto"],"linhas":[[{"type":"string","value":"b"}]],"total_de_linhas":1,)"},
        {"SELECT * FROM s.segredo", Json::object({{"fontes", fonte_do_app}}),
         R"(ok: {"estado":"erro","erro":{"codigo":"fonte_invalida","nome":"s","mensagem":"o banco interno do app não entra numa consulta"}})"},
        {"SELECT 1", Json::object({{"base", base_fora}}), "banco de consulta fora da pasta do app: " + base_fora},
        {"SELECT 1", Json::object({{"base", base_maiuscula}}), "banco de consulta fora da pasta do app: " + base_maiuscula},
        // The user's own SQL cannot reach the application's database by attaching it.
        {"ATTACH DATABASE '" + base_fora + "' AS a", Json::object({}), R"(ok: {"estado":"erro","erro":{"codigo":"proibido","acao":"attach"}})"},
        {"SELECT * FROM Compras", Json::object({}), R"(ok: {"estado":"erro","erro":{"codigo":"tabela_desconhecida","nome":"Compras",)"},
    };
    for (const auto& c : casos) {
        const std::string r = consultar(c.sql, c.extra);
        EXPECT_EQ(r.substr(0, c.resposta.size()), c.resposta) << c.sql;
        EXPECT_EQ(run("sheets_consulta_progresso", Json::object({{"id", "q"}})), "ok: null") << c.sql;
    }
}

TEST_F(ConsultaCommands, AResultMayFillASheetButNotOverflowIt) {
    const auto linhas = [&](int n) {
        return consultar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
                         ") SELECT i FROM n");
    };
    const std::string cabe = linhas(1'048'575);
    EXPECT_TRUE(cabe.starts_with(R"(ok: {"estado":"pronta")")) << cabe.substr(0, 200);
    EXPECT_NE(cabe.find(R"("total_de_linhas":1048575,)"), std::string::npos);
    EXPECT_EQ(linhas(1'048'576),
              R"(ok: {"estado":"erro","erro":{"codigo":"resultado_grande_demais","linhas":1048576,"limite":1048575}})");
}

}  // namespace
}  // namespace ondrel::app::commands
