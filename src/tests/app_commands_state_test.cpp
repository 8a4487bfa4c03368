// The application commands where their managed state is missing or broken, which a running
// application never shows from outside: no data folder, a poisoned database lock, a failing
// query, folders of the data folder that are files. The dispatcher runs in the test's process.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/pasta_de_dados.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {
namespace {
namespace fs = std::filesystem;
using serde::Json;

struct Call {
    Call(std::string command, Json args = Json::object(), std::optional<std::string> body = std::nullopt,
         std::vector<std::pair<std::string, std::string>> headers = {})
        : command(std::move(command)), args(std::move(args)), body(std::move(body)), headers(std::move(headers)) {}

    std::string command;
    Json args;
    std::optional<std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The error text of a call, or "ok: <result>" when it succeeded.
std::string outcome_of(platform::Host& host, Dispatcher& dispatcher, const Call& c) {
    std::optional<platform::Reply> reply;
    platform::Invoke invoke;
    invoke.host = &host;
    invoke.message.command = c.command;
    invoke.message.args = c.args;
    if (c.body) invoke.message.raw_body = std::vector<unsigned char>(c.body->begin(), c.body->end());
    invoke.message.headers = c.headers;
    invoke.responder = platform::Responder(c.command, [&](platform::Reply r) { reply = std::move(r); });
    EXPECT_TRUE(dispatcher.invoke_handler(invoke));
    if (!reply) return "(sem resposta)";
    if (reply->kind != platform::Reply::Kind::Error) return "ok: " + reply->json;
    auto text = serde::parse_json(reply->json);
    return text && text->is_string() ? std::string(text->as_string()) : reply->json;
}

class AppCommandState : public ::testing::Test {
protected:
    std::string run(const Call& c) { return outcome_of(*host_, dispatcher_, c); }
    void register_data_dir() { host_->state().emplace<AppDataDir>(AppDataDir{temp_.path()}); }
    storage::DbState& register_database() {
        auto db = std::make_shared<storage::DbState>(std::move(*storage::open_database(temp_.path())));
        host_->state().manage(db);
        return *db;
    }

    ondrel::testing::TempDir temp_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

// One call of every command that goes to the database.
std::vector<Call> database_calls() {
    return {
        {"get_all_settings"},
        {"get_setting", Json::object({{"key", "a"}})},
        {"set_setting", Json::object({{"key", "a"}, {"value", "b"}})},
        {"delete_setting_cmd", Json::object({{"key", "a"}})},
        {"list_recent", Json::object({{"limit", 10}})},
        {"remove_recent_file", Json::object({{"path", "/a.docx"}})},
        {"pin_recent_file_cmd", Json::object({{"documentoId", 1}})},
        {"unpin_recent_file_cmd", Json::object({{"documentoId", 1}})},
        {"clear_recent_files_cmd"},
    };
}

const std::vector<std::pair<std::string, std::string>> kDocsHeader = {{"x-ondrel-autosave-module", "docs"}};

TEST_F(AppCommandState, WithoutADataFolderNoFileIsTouched) {
    const Call calls[] = {
        {"list_autosaves_cmd"},
        {"delete_autosave_cmd", Json::object({{"path", (temp_.path() / "autosave" / "x").string()}})},
        {"autosave_document_cmd", Json::object(), "PK", kDocsHeader},
        {"list_crash_reports"},
        {"read_crash_report", Json::object({{"id", "crash-1"}})},
        {"append_crash_report", Json::object({{"filename", "crash-1"}, {"json", "{}"}})},
        {"append_error_log", Json::object({{"category", "ui"}, {"message", "falhou"}})},
        {"read_recent_logs_cmd"},
        {"read_recent_logs_count_cmd"},
        {"reset_cache_cmd"},
        {"system_info_cmd"},
        {"app_info"},
        {"suporte_contexto"},
        {"db_path"},
        {"autotexto_listar"},
    };
    for (const Call& c : calls) EXPECT_EQ(run(c), "pasta de dados do app não registrada") << c.command;
    EXPECT_TRUE(fs::is_empty(temp_.path()));
    EXPECT_TRUE(run({"regiao_numerica_do_sistema"}).starts_with("ok: {\"locale\":"));
}

TEST_F(AppCommandState, APoisonedDatabaseLockFailsEveryDatabaseCommandForGood) {
    register_data_dir();
    storage::DbState& db = register_database();
    EXPECT_EQ(run({"set_setting", Json::object({{"key", "updater.channel"}, {"value", "beta"}})}), "ok: null");
    try {
        auto guard = db.lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    for (int round = 0; round < 2; ++round) {
        for (const Call& c : database_calls()) {
            EXPECT_EQ(run(c), "lock DB: poisoned lock: another task failed inside") << c.command;
        }
    }
    // The support context does not fail for the database: the channel falls back to stable.
    EXPECT_NE(run({"suporte_contexto"}).find("\"canal\":\"stable\""), std::string::npos);
}

TEST_F(AppCommandState, AFailingQueryGivesTheStorageErrorsText) {
    register_data_dir();
    storage::DbState& db = register_database();
    ASSERT_TRUE((*db.lock())->execute_batch(
        "ALTER TABLE app_settings RENAME TO guardado; ALTER TABLE documentos_recentes RENAME TO guardados;"));
    for (const Call& c : database_calls()) {
        const std::string outcome = run(c);
        EXPECT_TRUE(outcome.starts_with("erro de consulta SQL: no such table: ")) << c.command << ": " << outcome;
    }
}

TEST_F(AppCommandState, FoldersThatCannotBeUsed) {
    register_data_dir();
    for (const char* name : {"crashes", "logs", "autosave"}) std::ofstream(temp_.path() / name) << "não é pasta";
    struct Case {
        Call call;
        std::string prefix;
    };
    const Case cases[] = {
        {{"list_crash_reports"}, "listar crashes: Not a directory"},
        {{"append_crash_report", Json::object({{"filename", "c"}, {"json", "{}"}})}, "criar pasta de crashes: "},
        {{"read_crash_report", Json::object({{"id", "c"}})}, "ler crash report: Not a directory"},
        {{"append_error_log", Json::object({{"category", "ui"}, {"message", "m"}})}, "criar pasta de logs: "},
        {{"read_recent_logs_cmd"}, "read_recent_logs: Not a directory"},
        {{"read_recent_logs_count_cmd"}, "Not a directory"},
        {{"list_autosaves_cmd"}, "list_autosaves: Not a directory"},
        {{"reset_cache_cmd"}, "reset_cache: Not a directory"},
        {{"autosave_document_cmd", Json::object(), "PK", kDocsHeader}, "autosave write falhou: "},
    };
    for (const Case& c : cases) {
        const std::string outcome = run(c.call);
        EXPECT_TRUE(outcome.starts_with(c.prefix)) << c.call.command << ": " << outcome;
    }
    fs::remove(temp_.path() / "logs");
    fs::create_directories(temp_.path() / "logs" / "errors.log");
    EXPECT_EQ(run({"append_error_log", Json::object({{"category", "ui"}, {"message", "m"}})}),
              "abrir errors.log: Is a directory");
}

TEST_F(AppCommandState, AddressBookCommandsThroughTheDispatcher) {
    register_data_dir();
    storage::DbState& db = register_database();
    const Json contact = Json::object({{"id", 0}, {"account_email", "eu@x"}, {"uid", "u1"}, {"full_name", "Tânia"},
                                       {"emails_json", " [\"Tania@X.com\"] "}, {"phones_json", ""},
                                       {"organization", ""}, {"addresses_json", "[]"}, {"raw_vcard", ""},
                                       {"created_at", "c"}, {"updated_at", "u"}, {"ctag", nullptr}});
    const Json group = Json::object({{"id", 0}, {"account_email", "eu@x"}, {"name", "Time"},
                                     {"members_json", "[\"tania@x.com\"]"}, {"created_at", "c"}, {"updated_at", "u"}});
    struct Case {
        Call call;
        std::string outcome;
    };
    const Case cases[] = {
        {{"mail_save_contact", Json::object({{"contact", contact}})}, "ok: 1"},
        {{"mail_list_contacts", Json::object({{"accountEmail", "eu@x"}, {"limit", 0}})},
         R"(ok: [{"id":1,"account_email":"eu@x","uid":"u1","full_name":"Tânia","emails_json":"[\"Tania@X.com\"]",)"
         R"("phones_json":"[]","organization":"","addresses_json":"[]","raw_vcard":"","created_at":"c","updated_at":"u",)"
         R"("categories_json":"[]"}])"},
        {{"mail_save_contact_group", Json::object({{"group", group}})}, "ok: 1"},
        {{"mail_expand_contact_group", Json::object({{"accountEmail", "eu@x"}, {"name", "TIME"}})},
         R"(ok: ["tania@x.com"])"},
        {{"mail_expand_contact_group", Json::object({{"accountEmail", "eu@x"}, {"name", "outro"}})}, "ok: null"},
        {{"mail_suggest_recipients", Json::object({{"accountEmail", "eu@x"}, {"query", "TÂ"}})},
         R"(ok: [{"email":"tania@x.com","name":"Tânia"}])"},
        {{"mail_suggest_recipients", Json::object({{"accountEmail", " "}, {"query", "tania"}})}, "ok: []"},
        {{"mail_delete_contact", Json::object({{"id", 1}})}, "ok: true"},
        {{"mail_delete_contact", Json::object({{"id", 1}})}, "ok: false"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.call), c.outcome) << c.call.command;
    for (const Json& limit : {Json(-1), Json(1.5), Json("3")}) {
        const auto refused = run({"mail_list_contact_groups", Json::object({{"accountEmail", "eu@x"}, {"limit", limit}})});
        EXPECT_TRUE(refused.starts_with("invalid args `limit` for command `mail_list_contact_groups`: ")) << refused;
    }
    try {
        auto guard = db.lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    const Call locked[] = {
        {"mail_save_contact", Json::object({{"contact", contact}})},
        {"mail_list_contacts", Json::object({{"accountEmail", "eu@x"}, {"limit", 0}})},
        {"mail_delete_contact_group", Json::object({{"id", 1}})},
        {"mail_suggest_recipients", Json::object({{"accountEmail", "eu@x"}, {"query", "ta"}})},
    };
    for (const Call& c : locked) EXPECT_EQ(run(c), "lock DB: poisoned lock: another task failed inside") << c.command;
}

TEST_F(AppCommandState, ClosingAWorkbookDropsItFromTheCacheOnly) {
    const Call close_a{"close_workbook_cache", Json::object({{"path", "/t/a.xlsx"}})};
    EXPECT_NE(run(close_a).substr(0, 3), "ok:") << "no cache registered";
    host_->state().emplace<sheets_cache::WorkbookCache>();
    auto& cache = *host_->state().try_get<sheets_cache::WorkbookCache>();
    cache.insert(sheets_cache::CacheKind::hot, "/t/a.xlsx", sheets::Workbook{});
    cache.insert(sheets_cache::CacheKind::hot, "/t/b.xlsx", sheets::Workbook{});

    EXPECT_EQ(run(close_a), "ok: null");
    EXPECT_EQ(run(close_a), "ok: null") << "closing a path that is not cached changes nothing";
    EXPECT_FALSE(cache.get("/t/a.xlsx").has_value());
    EXPECT_TRUE(cache.get("/t/b.xlsx").has_value());
    const std::string missing = run({"close_workbook_cache", Json::object()});
    EXPECT_NE(missing.find("path"), std::string::npos) << missing;
    EXPECT_TRUE(cache.get("/t/b.xlsx").has_value());
}

}  // namespace
}  // namespace ondrel::app::commands
