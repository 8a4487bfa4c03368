// SQLite databases worked on as workbooks through their commands: the first look, the refusal of
// the application's own files, the base dropped by a new opening or a close, and saves of the whole
// workbook or of row differences with what the registry keeps afterwards. The dispatcher runs in
// the test's process; the databases are built here.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/sqlite_file/diferencas.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/commands/sheets_sqlite/bases.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/sqlite/connection.hpp"

#include <sqlite3.h>

namespace ondrel::app::commands {
namespace {

namespace fs = std::filesystem;
using serde::Json;
using sheets::Cell;
using sheets::CellValue;

void criar(const fs::path& caminho, const std::string& sql) {
    fs::create_directories(caminho.parent_path());
    auto db = storage::sqlite::Connection::open(caminho);
    ASSERT_TRUE(db.has_value());
    auto ok = db->execute_batch(sql);
    ASSERT_TRUE(ok.has_value()) << ok.error().message();
}

// Every row of the query, values joined by "|" ("NULL" for NULL), rows by "\n".
std::string ler(const fs::path& caminho, const std::string& sql) {
    auto db = storage::sqlite::Connection::open(caminho);
    if (!db) return "<falha ao abrir>";
    auto stmt = db->prepare(sql);
    if (!stmt) return "<" + stmt.error().message() + ">";
    std::string out;
    while (true) {
        auto more = stmt->step();
        if (!more || !*more) break;
        for (int c = 0; c < stmt->column_count(); ++c) {
            if (c > 0) out += '|';
            const auto* v = sqlite3_column_text(stmt->handle(), c);
            out += v == nullptr ? "NULL" : reinterpret_cast<const char*>(v);
        }
        out += '\n';
    }
    return out;
}

class SqliteCommands : public ::testing::Test {
protected:
    SqliteCommands() {
        fs::create_directories(pasta_);
        host_->state().emplace<AppDataDir>(AppDataDir{pasta_});
        host_->state().emplace<sheets_cache::WorkbookCache>();
        criar(banco_, R"(
            CREATE TABLE itens (id INTEGER PRIMARY KEY, nome TEXT);
            INSERT INTO itens VALUES (1, 'a'), (2, 'b'), (3, 'c');
        )");
    }
    ~SqliteCommands() override { sheets_sqlite::bases_do_sqlite().remover_base(banco_.string()); }

    // "ok: <JSON text>" or the error text.
    std::string run(std::string command, Json args) {
        return app::testing::invoke_in_process_text(*host_, dispatcher_, command, std::move(args));
    }
    Json answer(std::string command, Json args) {
        const std::string r = run(std::move(command), std::move(args));
        EXPECT_TRUE(r.starts_with("ok: ")) << r;
        auto json = serde::parse_json(r.starts_with("ok: ") ? std::string_view(r).substr(4) : "null");
        return json ? std::move(*json) : Json();
    }
    Json abrir(const fs::path& caminho) { return answer("sheets_sqlite_abrir", Json::object({{"path", caminho.string()}})); }
    // The workbook of an opening, every sheet as the front end holds it once all rows are read.
    sheets::Workbook livro_aberto(const fs::path& caminho) {
        const Json r = abrir(caminho);
        const Json* resultado = r.find("resultado");
        EXPECT_NE(resultado, nullptr) << serde::to_json_text(r);
        if (resultado == nullptr) return {};
        auto livro = serde::from_json<sheets::Workbook>(*resultado->find("workbook"));
        EXPECT_TRUE(livro.has_value());
        for (auto& sheet : livro->sheets) sheet.rows_loaded = true;
        return std::move(*livro);
    }
    // The reply as the command wrote it.
    std::string salvar(const sheets::Workbook& livro, std::optional<Json> diferencas = std::nullopt) {
        Json args = Json::object_as_written();
        args.push_member("workbook", *serde::parse_json(serde::to_json(livro)));
        if (diferencas) args.push_member("diferencas", std::move(*diferencas));
        const std::string r = run("sheets_sqlite_salvar", std::move(args));
        EXPECT_TRUE(r.starts_with("ok: ")) << r;
        return r.starts_with("ok: ") ? r.substr(4) : r;
    }
    std::string codigo(const Json& resposta) {
        const Json* erro = resposta.find("erro");
        return erro == nullptr ? "pronto" : std::string(erro->find("codigo")->as_string());
    }

    ondrel::testing::TempDir temp_;
    fs::path pasta_ = temp_.path() / "app";
    fs::path banco_ = temp_.path() / "loja.sqlite";
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(SqliteCommands, OpeningGivesAFirstLookOfEverySheet) {
    const fs::path grande = temp_.path() / "grande.sqlite";
    criar(grande, R"(
        CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO t SELECT i, 'v' || i FROM n;
        CREATE VIEW pares AS SELECT * FROM t WHERE id % 2 = 0;
    )");
    const Json r = abrir(grande);
    EXPECT_EQ(r.find("estado")->as_string(), "pronto");
    const Json& resultado = *r.find("resultado");
    EXPECT_EQ(serde::to_json_text(*resultado.find("preview_total_rows")), "5001");
    EXPECT_EQ(serde::to_json_text(*resultado.find("preview_sheet")), "0");
    EXPECT_EQ(serde::to_json_text(*resultado.find("named_ranges_cortados")), "0");
    auto livro = serde::from_json<sheets::Workbook>(*resultado.find("workbook"));
    ASSERT_TRUE(livro.has_value());
    ASSERT_EQ(livro->sheets.size(), 2U);
    for (const auto& sheet : livro->sheets) {
        EXPECT_EQ(sheet.rows.size(), 200U) << sheet.name;
        EXPECT_FALSE(sheet.rows_loaded) << sheet.name;
    }
    EXPECT_EQ(livro->origem_sqlite->caminho, grande.string());

    const fs::path vazio = temp_.path() / "vazio.sqlite";
    criar(vazio, "PRAGMA user_version = 1;");
    const Json v = abrir(vazio);
    const auto sem_tabelas = serde::from_json<sheets::Workbook>(*v.find("resultado")->find("workbook"));
    ASSERT_TRUE(sem_tabelas.has_value());
    ASSERT_EQ(sem_tabelas->sheets.size(), 1U);
    EXPECT_EQ(sem_tabelas->sheets[0].name, "Plan1");
    EXPECT_TRUE(sem_tabelas->origem_sqlite->tabelas.empty());
    EXPECT_EQ(serde::to_json_text(*v.find("resultado")->find("preview_total_rows")), "0");
}

TEST_F(SqliteCommands, FilesOfTheDataFolderAreNeverOpenedNorWritten) {
    criar(pasta_ / "db.sqlite", "CREATE TABLE segredo (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO segredo VALUES (1, 'x');");
    criar(pasta_ / "cache" / "outro.sqlite", "CREATE TABLE t (id INTEGER PRIMARY KEY);");
    const fs::path vizinho = temp_.path() / "app2" / "livre.sqlite";
    criar(vizinho, "CREATE TABLE t (id INTEGER PRIMARY KEY);");
    const struct {
        fs::path caminho;
        std::string resposta;
    } casos[] = {
        {pasta_ / "db.sqlite", R"({"estado":"erro","erro":{"codigo":"arquivo_do_app"}})"},
        {pasta_ / "cache" / ".." / "db.sqlite", R"({"estado":"erro","erro":{"codigo":"arquivo_do_app"}})"},
        {pasta_ / "cache" / "outro.sqlite", R"({"estado":"erro","erro":{"codigo":"arquivo_do_app"}})"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(run("sheets_sqlite_abrir", Json::object({{"path", c.caminho.string()}})), "ok: " + c.resposta) << c.caminho;
    }
    EXPECT_EQ(codigo(abrir(vizinho)), "pronto") << "a folder whose name only starts like the data folder's";
    // A path that does not exist passes the folder check and fails as the reader fails.
    EXPECT_EQ(codigo(abrir(pasta_ / "falta.sqlite")), "io");

    // A workbook claiming to come from the application's database is not written.
    sheets::Workbook livro = livro_aberto(banco_);
    livro.origem_sqlite->caminho = (pasta_ / "db.sqlite").string();
    livro.sheets[0].name = "segredo";
    livro.origem_sqlite->tabelas[0].aba = "segredo";
    livro.origem_sqlite->tabelas[0].tabela = "segredo";
    EXPECT_EQ(salvar(livro), R"({"estado":"erro","erro":{"codigo":"arquivo_do_app"}})");
    EXPECT_EQ(salvar(livro, Json::array({})), R"({"estado":"erro","erro":{"codigo":"arquivo_do_app"}})");
    EXPECT_EQ(ler(pasta_ / "db.sqlite", "SELECT * FROM segredo"), "1|x\n");
}

TEST_F(SqliteCommands, OpeningAgainOrClosingDropsWhatAnEarlierOpeningLeft) {
    auto& bases = sheets_sqlite::bases_do_sqlite();
    auto* cache = host_->state().try_get<sheets_cache::WorkbookCache>();
    bases.substituir_base(banco_.string(), {sheets::new_sheet("velha")});
    cache->insert(sheets_cache::CacheKind::hot, banco_.string(), sheets::default_workbook());
    EXPECT_EQ(codigo(abrir(banco_)), "pronto");
    EXPECT_FALSE(bases.ler_base(banco_.string()).has_value());
    EXPECT_FALSE(cache->get(banco_.string()).has_value());

    bases.substituir_base(banco_.string(), {sheets::new_sheet("velha")});
    EXPECT_EQ(run("sheets_sqlite_fechar", Json::object({{"caminho", banco_.string()}})), "ok: null");
    EXPECT_FALSE(bases.ler_base(banco_.string()).has_value());
    EXPECT_EQ(run("sheets_sqlite_fechar", Json::object({{"caminho", "/nunca/aberto.sqlite"}})), "ok: null");

    for (Json conexao : {Json::object({{"servidor", "db.exemplo"}, {"usuario", "ana"}}), Json()}) {
        EXPECT_EQ(run("sheets_db_forget_password", Json::object({{"conexao", std::move(conexao)}})), "ok: null");
    }
    EXPECT_NE(run("sheets_db_forget_password", Json::object({})), "ok: null");
}

TEST_F(SqliteCommands, AWorkbookFromElsewhereIsRefusedOnEveryPath) {
    sheets::Workbook livro = sheets::default_workbook();
    const std::string recusa = R"({"estado":"erro","erro":{"codigo":"banco","mensagem":"o livro não veio de um banco"}})";
    EXPECT_EQ(salvar(livro), recusa);
    EXPECT_EQ(salvar(livro, Json()), recusa);
    EXPECT_EQ(salvar(livro, Json::array({})), recusa);
}

TEST_F(SqliteCommands, WholeWorkbookSaveWritesTheEditsAndKeepsTheFileAsTheNewBase) {
    sheets::Workbook livro = livro_aberto(banco_);
    // A save right after opening, every sheet only partly held: nothing to write.
    sheets::Workbook parcial = livro;
    parcial.sheets[0].rows_loaded = false;
    EXPECT_EQ(salvar(parcial),
              R"({"estado":"pronto","resultado":{"updates":0,"inserts":0,"deletes":0,"chaves_atribuidas":[]}})");

    auto& linhas = livro.sheets[0].rows.make_mut();
    linhas[2].cells[1] = Cell(CellValue::string("B"));
    linhas.erase(linhas.begin() + 3);
    sheets::Row nova;
    nova.cells = {Cell(), Cell(CellValue::string("d"))};
    linhas.push_back(nova);
    EXPECT_EQ(salvar(livro),
              R"({"estado":"pronto","resultado":{"updates":1,"inserts":1,"deletes":1,"chaves_atribuidas":[{"aba":"itens","linha":3,"coluna":0,"valor":3}]}})");
    EXPECT_EQ(ler(banco_, "SELECT id, nome FROM itens ORDER BY id"), "1|a\n2|B\n3|d\n");
    const auto base = sheets_sqlite::bases_do_sqlite().ler_base(banco_.string());
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(base->at(0).rows.get()[3].cells[0], Cell(CellValue::number(3))) << "the assigned key is in the base";

    // The same workbook again, now with the key the database gave: nothing differs from the base.
    livro.sheets[0].rows.make_mut()[3].cells[0] = Cell(CellValue::number(3));
    EXPECT_EQ(salvar(livro), R"({"estado":"pronto","resultado":{"updates":0,"inserts":0,"deletes":0,"chaves_atribuidas":[]}})");

    // Closed, the base is read from the file again and registered by the save.
    EXPECT_EQ(run("sheets_sqlite_fechar", Json::object({{"caminho", banco_.string()}})), "ok: null");
    livro.sheets[0].rows.make_mut()[1].cells[1] = Cell(CellValue::string("A"));
    EXPECT_EQ(salvar(livro), R"({"estado":"pronto","resultado":{"updates":1,"inserts":0,"deletes":0,"chaves_atribuidas":[]}})");
    EXPECT_TRUE(sheets_sqlite::bases_do_sqlite().ler_base(banco_.string()).has_value());
    EXPECT_EQ(ler(banco_, "SELECT id, nome FROM itens ORDER BY id"), "1|A\n2|B\n3|d\n");
}

TEST_F(SqliteCommands, DifferencesSaveOnlyWhatTheyName) {
    sheets::Workbook livro = livro_aberto(banco_);
    livro.sheets[0].rows_loaded = false;
    const auto linha = [](std::initializer_list<CellValue> valores) {
        Json row = Json::array({});
        for (const auto& v : valores) row.push_back(*serde::parse_json(serde::to_json(Cell(v))));
        return row;
    };
    const auto id = [](double v) { return CellValue::number(v); };
    const auto s = [](std::string v) { return CellValue::string(std::move(v)); };
    const auto diferenca = [&](Json alteradas, Json removidas, Json cabecalho_das_removidas = Json()) {
        return Json::array({Json::object({{"aba", "itens"},
                                          {"alteradas", std::move(alteradas)},
                                          {"removidas", std::move(removidas)},
                                          {"cabecalho_das_removidas", std::move(cabecalho_das_removidas)}})});
    };

    // Still loading: three rows would go for two changed ones.
    const std::string demais = salvar(livro, diferenca(Json::array({Json::object({{"indice", 1}, {"linha", linha({id(1), s("A")})}}),
                                                            Json::object({{"indice", 2}, {"linha", linha({id(2), s("B")})}})}),
                                                Json::array({linha({id(1), s("a")}), linha({id(2), s("b")}), linha({id(3), s("c")})})));
    EXPECT_EQ(demais,
              R"({"estado":"erro","erro":{"codigo":"banco","mensagem":"a aba \"itens\" ainda está carregando e a diferença apagaria 3 linha(s) para 2 alterada(s); nada foi gravado"}})");
    EXPECT_EQ(ler(banco_, "SELECT id, nome FROM itens ORDER BY id"), "1|a\n2|b\n3|c\n");

    // Two changed rows and a new one at the client's row 812, now with the key in the second
    // column; the removed rows were read under the old header.
    Json cabecalho = linha({s("nome"), s("id")});
    const std::string certo = salvar(livro, diferenca(Json::array({Json::object({{"indice", 0}, {"linha", cabecalho}}),
                                                           Json::object({{"indice", 1}, {"linha", linha({s("A"), id(1)})}}),
                                                           Json::object({{"indice", 2}, {"linha", linha({s("B"), id(2)})}}),
                                                           Json::object({{"indice", 812}, {"linha", linha({s("novo")})}})}),
                                               Json::array({linha({id(1), s("a")}), linha({id(2), s("b")})}),
                                               linha({s("id"), s("nome")})));
    EXPECT_EQ(certo,
              R"({"estado":"pronto","resultado":{"updates":2,"inserts":1,"deletes":0,"chaves_atribuidas":[{"aba":"itens","linha":812,"coluna":1,"valor":4}]}})");
    EXPECT_EQ(ler(banco_, "SELECT id, nome FROM itens ORDER BY id"), "1|A\n2|B\n3|c\n4|novo\n");
    // The new base holds the rows as written, the key in the database's own column order.
    const auto base = sheets_sqlite::bases_do_sqlite().ler_base(banco_.string());
    ASSERT_TRUE(base.has_value());
    ASSERT_EQ(base->at(0).rows.size(), 5U);
    EXPECT_EQ(base->at(0).rows.get()[4].cells[0], Cell(CellValue::number(4)));

    // An empty list is the differences path: the held rows are not compared and nothing is written.
    livro.sheets[0].rows.make_mut()[3].cells[1] = Cell(CellValue::string("mudou"));
    livro.sheets[0].rows_loaded = true;
    EXPECT_EQ(salvar(livro, Json::array({})),
              R"({"estado":"pronto","resultado":{"updates":0,"inserts":0,"deletes":0,"chaves_atribuidas":[]}})");
    EXPECT_EQ(ler(banco_, "SELECT nome FROM itens WHERE id = 3"), "c\n");
    // Null differences are a whole-workbook save: this older copy of the workbook is written as it
    // stands, over the names the differences changed and without row 4, which it never held.
    EXPECT_EQ(salvar(livro, Json()),
              R"({"estado":"pronto","resultado":{"updates":3,"inserts":0,"deletes":1,"chaves_atribuidas":[]}})");
    EXPECT_EQ(ler(banco_, "SELECT id, nome FROM itens ORDER BY id"), "1|a\n2|b\n3|mudou\n");
}

TEST_F(SqliteCommands, ArgumentsTheCommandsCannotRead) {
    EXPECT_NE(run("sheets_sqlite_abrir", Json::object({})).find("path"), std::string::npos);
    EXPECT_NE(run("sheets_sqlite_salvar", Json::object({})).find("workbook"), std::string::npos);
    const std::string sem_aba = run("sheets_sqlite_salvar", Json::object({{"workbook", *serde::parse_json(serde::to_json(livro_aberto(banco_)))},
                                                                          {"diferencas", Json::array({Json::object({})})}}));
    EXPECT_FALSE(sem_aba.starts_with("ok: ")) << sem_aba;
    EXPECT_NE(sem_aba.find("aba"), std::string::npos) << sem_aba;
}

}  // namespace
}  // namespace ondrel::app::commands
