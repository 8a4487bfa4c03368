// End to end: the application commands of the lumaro executable (settings, recent documents,
// autosave copies, logs and crash reports, system information, file checks). Every command
// answers a table of calls both through a headless host session and through `lumaro invoke`
// (EveryCommand); the longer scenarios run in one session each, since a one-shot invoke is a
// whole start of the application.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "platform/base64.hpp"
#include "src/tests/command_runner.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using serde::Json;
using testing::AppHome;
using testing::CommandCall;
using testing::CommandReply;

enum class Transport { Session, Invoke };

using ondrel::testing::read_file;

void write(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string json_string(std::string_view text) { return serde::to_json_text(Json(text)); }

std::string b64(std::string_view text) {
    return platform::base64_encode(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

class CommandHarness : public ::testing::Test {
protected:
    virtual Transport transport() const { return Transport::Session; }

    // Starts the application (a session) or prepares one-shot invokes; files that must be there
    // at start-up are made before.
    void start(std::vector<std::string> extra_args = {}, const fs::path& exe = testing::lumaro_path()) {
        if (transport() == Transport::Session) {
            auto session = std::make_unique<testing::SessionRunner>(home_, std::move(extra_args), exe);
            ASSERT_TRUE(session->ready());
            runner_ = std::move(session);
        } else {
            runner_ = std::make_unique<testing::InvokeRunner>(home_, std::move(extra_args), exe);
        }
    }

    CommandReply call(CommandCall c) { return runner_->call(c); }

    // The result's JSON text (keys in the order written), failing the test on an error.
    std::string ok(const std::string& command, const std::string& args = "{}") {
        CommandReply reply = call({command, args});
        EXPECT_TRUE(reply.ok) << command << " " << args << ": " << reply.error();
        return reply.text();
    }
    // The error message, failing the test on a result.
    std::string err(const std::string& command, const std::string& args = "{}") {
        CommandReply reply = call({command, args});
        EXPECT_FALSE(reply.ok) << command << " " << args << ": " << reply.text();
        return reply.error();
    }

    AppHome home_;
    const fs::path data_ = home_.data_dir();
    std::unique_ptr<testing::CommandRunner> runner_;
};

class SessionScenario : public CommandHarness {};

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(SessionScenario, Settings) {
    start();
    struct Step {
        std::string command, args;
        bool ok;
        std::string expected;  // result JSON text, or error message
    };
    const Step steps[] = {
        {"get_all_settings", "{}", true, "{}"},
        {"get_setting", R"({"key":"tema"})", true, "null"},
        {"set_setting", R"({"key":"tema","value":""})", true, "null"},
        {"get_setting", R"({"key":"tema"})", true, R"("")"},
        {"set_setting", R"({"key":"tema","value":"escuro"})", true, "null"},
        {"set_setting", R"({"key":"tema","value":"claro"})", true, "null"},
        {"set_setting", R"({"key":"editor.fonte","value":"{\"nome\":\"Inter\"}"})", true, "null"},
        {"get_all_settings", "{}", true, R"({"editor.fonte":"{\"nome\":\"Inter\"}","tema":"claro"})"},
        {"set_setting", R"({"key":"n","value":5})", false,
         R"(argumento inválido "value" do comando set_setting: esperado texto, recebido inteiro)"},
        {"set_setting", R"({"key":"n"})", false,
         R"(argumento inválido "value" do comando set_setting: chave obrigatória ausente)"},
        {"get_setting", R"({"key":7})", false,
         R"(argumento inválido "key" do comando get_setting: esperado texto, recebido inteiro)"},
        {"get_setting", R"({"key":"n"})", true, "null"},
        {"delete_setting_cmd", R"({"key":"nunca"})", true, "null"},
        {"delete_setting_cmd", R"({"key":"tema"})", true, "null"},
        {"get_setting", R"({"key":"tema"})", true, "null"},
        {"get_all_settings", "{}", true, R"({"editor.fonte":"{\"nome\":\"Inter\"}"})"},
    };
    for (const Step& s : steps) {
        CommandReply reply = call({s.command, s.args});
        EXPECT_EQ(reply.ok, s.ok) << s.command << " " << s.args;
        EXPECT_EQ(s.ok ? reply.text() : reply.error(), s.expected) << s.command << " " << s.args;
    }
}

// ---------------------------------------------------------------------------------------------
// Recent documents

class RecentDocuments : public CommandHarness {
protected:
    // Entries as the editors register them, with chosen access times (SQLite's text form).
    void add_entries(const std::vector<std::tuple<std::string, std::string, std::string, bool>>& entries) {
        ok("db_path");  // the database exists once the application has started
        auto db = storage::sqlite::Connection::open(data_ / "db.sqlite");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->set_busy_timeout(std::chrono::seconds(10)));
        for (const auto& [path, kind, age, pinned] : entries) {
            ASSERT_TRUE(db->execute(
                "INSERT INTO documentos_recentes (caminho, tipo, ultimo_acesso, pinned) VALUES (?1, ?2, datetime('now', ?3), ?4)",
                path, kind, age, pinned ? 1 : 0));
        }
    }
    std::vector<std::string> listed(int limit) {
        std::vector<std::string> names;
        CommandReply reply = call({"list_recent", R"({"limit":)" + std::to_string(limit) + "}"});
        EXPECT_TRUE(reply.ok) << reply.error();
        for (const Json& e : reply.value.items()) names.emplace_back(e["caminho"].as_string());
        return names;
    }
    std::int64_t id_of(const std::string& path) {
        CommandReply reply = call({"list_recent", R"({"limit":100})"});
        for (const Json& e : reply.value.items()) {
            if (e["caminho"].as_string() == path) return *e["documento_id"].get_i64();
        }
        return -1;
    }
};


TEST_F(RecentDocuments, ListPinUnpinAndRemove) {
    start();
    const std::string a = "/docs/Ontem.docx", b = "/docs/Hoje.xlsx", c = "C:\\Docs\\Semana passada.pptx";
    add_entries({{a, "docx", "-1 day", true}, {b, "xlsx", "+0 seconds", false}, {c, "pptx", "-7 days", false}});

    // The entry's keys, in order; files that do not exist are listed all the same.
    CommandReply first = call({"list_recent", R"({"limit":1})"});
    ASSERT_TRUE(first.ok) << first.error();
    ASSERT_EQ(first.value.size(), 1u);
    const Json& entry = first.value.items()[0];
    std::vector<std::string_view> keys;
    for (const auto& m : entry.members()) keys.push_back(m.key());
    EXPECT_EQ(keys, (std::vector<std::string_view>{"documento_id", "caminho", "tipo", "ultimo_acesso", "criado_em", "pinned"}));
    EXPECT_EQ(entry["caminho"].as_string(), a);
    EXPECT_EQ(entry["tipo"].as_string(), "docx");
    EXPECT_TRUE(entry["pinned"].as_bool());
    EXPECT_TRUE(std::regex_match(std::string(entry["ultimo_acesso"].as_string()),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

    EXPECT_EQ(listed(10), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(listed(2), (std::vector<std::string>{a, b}));
    EXPECT_EQ(ok("list_recent", R"({"limit":0})"), "[]");
    EXPECT_EQ(err("list_recent", R"({"limit":-1})"),
              R"(argumento inválido "limit" do comando list_recent: esperado inteiro sem sinal de 32 bits: fora do intervalo)");
    EXPECT_EQ(err("list_recent", R"({"limit":1.5})"),
              R"(argumento inválido "limit" do comando list_recent: esperado inteiro sem sinal de 32 bits, recebido número)");
    EXPECT_EQ(err("list_recent", R"({"limit":4294967296})"),
              R"(argumento inválido "limit" do comando list_recent: esperado inteiro sem sinal de 32 bits: fora do intervalo)");

    const std::string id_a = std::to_string(id_of(a));
    EXPECT_EQ(ok("unpin_recent_file_cmd", R"({"documentoId":)" + id_a + "}"), "null");
    EXPECT_EQ(listed(10), (std::vector<std::string>{b, a, c}));
    EXPECT_EQ(ok("pin_recent_file_cmd", R"({"documentoId":999999})"), "null");
    EXPECT_EQ(listed(10), (std::vector<std::string>{b, a, c}));
    EXPECT_EQ(ok("pin_recent_file_cmd", R"({"documentoId":)" + std::to_string(id_of(c)) + "}"), "null");
    EXPECT_EQ(listed(10), (std::vector<std::string>{c, b, a}));
    EXPECT_EQ(err("pin_recent_file_cmd", R"({"documentoId":"1"})"),
              R"(argumento inválido "documentoId" do comando pin_recent_file_cmd: esperado inteiro de 64 bits, recebido texto)");

    // The path is compared exactly.
    EXPECT_EQ(ok("remove_recent_file", R"({"path":"/docs/ontem.docx"})"), "null");
    EXPECT_EQ(ok("remove_recent_file", R"({"path":"/docs/Ontem.docx "})"), "null");
    EXPECT_EQ(listed(10).size(), 3u);
    EXPECT_EQ(ok("remove_recent_file", "{\"path\":" + json_string(a) + "}"), "null");
    EXPECT_EQ(listed(10), (std::vector<std::string>{c, b}));
    EXPECT_EQ(ok("remove_recent_file", R"({"path":""})"), "null");
}

TEST_F(RecentDocuments, ClearKeepsPinnedEntries) {
    start();
    add_entries({{"/p1.docx", "docx", "-1 hour", true},
                 {"/p2.xlsx", "xlsx", "-2 hours", true},
                 {"/u1.docx", "docx", "-1 minute", false},
                 {"/u2.pptx", "pptx", "-3 hours", false},
                 {"/u3.docx", "docx", "-1 day", false}});
    EXPECT_EQ(ok("clear_recent_files_cmd"), "3");
    EXPECT_EQ(listed(10), (std::vector<std::string>{"/p1.docx", "/p2.xlsx"}));
    EXPECT_EQ(ok("clear_recent_files_cmd"), "0");
}

// ---------------------------------------------------------------------------------------------
// Autosave

class Autosave : public CommandHarness {
protected:
    static constexpr std::string_view kModule = "x-ondrel-autosave-module";
    static constexpr std::string_view kPath = "x-ondrel-autosave-path-b64";

    CommandReply save(std::optional<std::string> body, std::vector<std::pair<std::string, std::string>> headers,
                      std::string window = "main", std::string json_body = "{}") {
        // Copies of one document a millisecond apart at least, so that none replaces another.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return call({"autosave_document_cmd", std::move(json_body), std::move(body), std::move(headers), std::move(window)});
    }
    CommandReply save_doc(const std::string& module, std::optional<std::string> path, std::string window = "main") {
        std::vector<std::pair<std::string, std::string>> headers = {{std::string(kModule), module}};
        if (path) headers.emplace_back(std::string(kPath), b64(*path));
        return save("PK\x03\x04", headers, std::move(window));
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (!fs::exists(data_ / "autosave")) return names;
        for (const auto& e : fs::directory_iterator(data_ / "autosave")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    Json listing() {
        CommandReply reply = call({"list_autosaves_cmd"});
        EXPECT_TRUE(reply.ok) << reply.error();
        return reply.value;
    }
};


TEST_F(Autosave, CopiesAreNamedListedAndKeptThreePerDocument) {
    start();
    EXPECT_EQ(ok("list_autosaves_cmd"), "[]");
    const std::string folder = (data_ / "autosave").string();
    struct Case {
        std::string module;
        std::optional<std::string> path;
        std::string base, ext;
    };
    const Case cases[] = {
        {"docs", std::nullopt, "untitled", "docx"},
        {"sheets", std::nullopt, "untitled", "xlsx"},
        {"qualquer", std::nullopt, "untitled", "bin"},
        {"docs", "C:\\Dados\\Vendas.xlsm", "Vendas", "xlsm"},
        {"slides", "/home/ana/Relatório.final.pptx", "Relatório.final", "pptx"},
    };
    for (const Case& c : cases) {
        CommandReply reply = save_doc(c.module, c.path);
        ASSERT_TRUE(reply.ok) << reply.error();
        const std::regex form(std::regex_replace(folder, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "/" +
                              c.base + R"(\.autosave-[0-9a-f]{16}\.\d+\.)" + c.ext);
        EXPECT_TRUE(std::regex_match(std::string(reply.value.as_string()), form)) << reply.text();
        EXPECT_EQ(read_file(std::string(reply.value.as_string())), std::string("PK\x03\x04"));
    }
    const Json list = listing();
    ASSERT_EQ(list.size(), 5u);
    // Newest first, with the keys in order.
    EXPECT_EQ(list.items()[0]["original_basename"].as_string(), "Relatório.final");
    std::vector<std::string_view> keys;
    for (const auto& m : list.items()[0].members()) keys.push_back(m.key());
    EXPECT_EQ(keys, (std::vector<std::string_view>{"path", "original_basename", "timestamp_ms", "module", "extension", "size_bytes"}));
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_GE(*list[i - 1]["timestamp_ms"].get_u64(), *list[i]["timestamp_ms"].get_u64());
    }
    const Json& vendas = list.items()[1];
    EXPECT_EQ(vendas["module"].as_string(), "unknown");
    EXPECT_EQ(vendas["extension"].as_string(), "xlsm");
    EXPECT_EQ(*vendas["size_bytes"].get_u64(), 4u);

    // Four saves of one document leave three copies; the fourth answers its own new file.
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) paths.emplace_back(save_doc("docs", "/docs/Contrato.docx").value.as_string());
    EXPECT_FALSE(fs::exists(paths[0]));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(fs::exists(paths[i])) << paths[i];
    EXPECT_EQ(listing().size(), 8u);
}

TEST_F(Autosave, DocumentsThatShareANameKeepTheirOwnCopies) {
    start();
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(save_doc("docs", "C:\\A\\report.docx").ok);
        ASSERT_TRUE(save_doc("docs", "C:\\B\\report.docx").ok);
        ASSERT_TRUE(save_doc("sheets", "C:\\A\\report.xlsx").ok);
        ASSERT_TRUE(save_doc("docs", std::nullopt, "ondrel-doc-1").ok);
        ASSERT_TRUE(save_doc("docs", std::nullopt, "ondrel-doc-2").ok);
    }
    EXPECT_EQ(files().size(), 15u);
    EXPECT_EQ(listing().size(), 15u);
}

TEST_F(Autosave, RequestsThatAreRefusedWriteNothing) {
    start();
    ASSERT_TRUE(save_doc("docs", "/docs/a.docx").ok);
    const auto before = files();
    const std::pair<std::string, std::string> docs = {std::string(kModule), "docs"};
    struct Case {
        std::optional<std::string> body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string json_body;
        std::string message;
    };
    const Case cases[] = {
        {"", {docs}, "{}", "autosave: corpo vazio (0 byte) — recusado para nao expulsar backups validos"},
        {std::nullopt, {docs}, "[]", "autosave: corpo vazio (0 byte) — recusado para nao expulsar backups validos"},
        {std::nullopt, {docs}, "[1,2,300]", "autosave: valor 300 no corpo JSON nao e um byte (0..=255)"},
        {std::nullopt, {docs}, "[1,-2]", "autosave: valor -2 no corpo JSON nao e um byte (0..=255)"},
        {std::nullopt, {docs}, "[1,2.5]", "autosave: valor 2.5 no corpo JSON nao e um byte (0..=255)"},
        {std::nullopt, {docs}, R"([1,"2"])", R"(autosave: valor "2" no corpo JSON nao e um byte (0..=255))"},
        {std::nullopt, {docs}, R"({"a":1})", "autosave: esperado corpo cru (bytes) no IPC, recebido payload JSON"},
        {"PK", {}, "{}", "autosave: header 'x-ondrel-autosave-module' ausente"},
        {"PK", {{std::string(kModule), "dócs"}}, "{}",
         "autosave: header 'x-ondrel-autosave-module' nao e ASCII: failed to convert header to a str"},
        {"PK", {docs, {std::string(kPath), "L2RvY3Mv\xc3\xa9"}}, "{}",
         "autosave: header 'x-ondrel-autosave-path-b64' nao e ASCII: failed to convert header to a str"},
        // A bad path header is refused before the body is looked at.
        {"", {docs, {std::string(kPath), "abc"}}, "{}",
         "autosave: path original nao e base64 valido: esperado base64 padrão com preenchimento \"=\" canônico"},
        {"PK", {docs, {std::string(kPath), "//4="}}, "{}",
         "autosave: path original nao e UTF-8 valido: sequência UTF-8 inválida"},
    };
    for (const Case& c : cases) {
        CommandReply reply = save(c.body, c.headers, "main", c.json_body);
        EXPECT_FALSE(reply.ok) << c.json_body;
        EXPECT_EQ(reply.error(), c.message) << c.json_body;
    }
    EXPECT_EQ(files(), before);
}

TEST_F(Autosave, BytesArrivingAsAJsonArrayAreWrittenAndLogged) {
    start();
    CommandReply reply = save(std::nullopt, {{std::string(kModule), "docs"}}, "main", "[80,75]");
    ASSERT_TRUE(reply.ok) << reply.error();
    EXPECT_EQ(read_file(std::string(reply.value.as_string())), "PK");
    runner_.reset();  // the log is complete once the application has ended
    std::string logs;
    for (const auto& e : fs::directory_iterator(data_ / "logs")) logs += read_file(e.path());
    const std::size_t at = logs.find("autosave recebido por fallback JSON (postMessage) - IPC por custom protocol indisponivel");
    ASSERT_NE(at, std::string::npos) << logs;
    EXPECT_NE(logs.find("bytes=2", at), std::string::npos) << logs.substr(at);
}

TEST_F(Autosave, DeleteTakesOnlyEntriesOfTheAutosaveFolder) {
    start();
    const std::string copy(save_doc("docs", "/docs/a.docx").value.as_string());
    write(data_ / "autosave" / "sub" / "dentro", "x");
    write(home_.root() / "fora.docx", "fora");
    const std::string folder = (data_ / "autosave").string();
    const std::string refused = "delete_autosave: caminho fora da pasta de autosave: ";
    for (const std::string& path :
         {(data_ / "db.sqlite").string(), folder + "/../db.sqlite", folder, folder + "/", folder + "/.",
          folder + "/sub/dentro", folder + "/sub/..", (home_.root() / "fora.docx").string(), std::string("db.sqlite"),
          std::string(""), folder + "/../../" + build::kDataFolderName + "/db.sqlite"}) {
        EXPECT_EQ(err("delete_autosave_cmd", "{\"path\":" + json_string(path) + "}"), refused + path) << path;
    }
    EXPECT_TRUE(fs::exists(data_ / "db.sqlite"));
    EXPECT_TRUE(fs::exists(home_.root() / "fora.docx"));
    EXPECT_TRUE(fs::exists(data_ / "autosave" / "sub" / "dentro"));
    // A link in the folder goes without what it points at.
    fs::create_symlink(home_.root() / "fora.docx", data_ / "autosave" / "link.autosave.1.docx");
    EXPECT_EQ(ok("delete_autosave_cmd", "{\"path\":" + json_string(folder + "/link.autosave.1.docx") + "}"), "null");
    EXPECT_TRUE(fs::exists(home_.root() / "fora.docx"));
    // A folder is not a copy.
    EXPECT_TRUE(err("delete_autosave_cmd", "{\"path\":" + json_string(folder + "/sub") + "}").starts_with("delete_autosave: "));
    EXPECT_TRUE(fs::exists(data_ / "autosave" / "sub" / "dentro"));

    EXPECT_EQ(ok("delete_autosave_cmd", "{\"path\":" + json_string(copy) + "}"), "null");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(err("delete_autosave_cmd", "{\"path\":" + json_string(copy) + "}"), "delete_autosave: No such file or directory");
    // ".." that stays inside is fine.
    const std::string again(save_doc("docs", "/docs/b.docx").value.as_string());
    const std::string roundabout = folder + "/../autosave/" + fs::path(again).filename().string();
    EXPECT_EQ(ok("delete_autosave_cmd", "{\"path\":" + json_string(roundabout) + "}"), "null");
    EXPECT_FALSE(fs::exists(again));
    EXPECT_EQ(ok("list_autosaves_cmd"), "[]");
}

// ---------------------------------------------------------------------------------------------
// Logs, crash reports and the cache reset

TEST_F(SessionScenario, CrashReports) {
    start();
    EXPECT_EQ(ok("list_crash_reports"), "[]");
    struct Write {
        std::string filename, json;
    };
    for (const Write& w : {Write{"crash-2025-01-02T03-04-05Z", R"({"a":1})"}, Write{"crash-2025-02-01T00-00-00Z", "não é json"},
                           Write{"meu-relatorio", "abc"}}) {
        EXPECT_EQ(ok("append_crash_report", "{\"filename\":" + json_string(w.filename) + ",\"json\":" + json_string(w.json) + "}"),
                  "null");
    }
    write(data_ / "crashes" / "X.JSON", "{}");
    write(data_ / "crashes" / "notas.txt", "{}");
    write(data_ / "crashes" / ".json", "{}");
    EXPECT_EQ(ok("list_crash_reports"),
              R"([{"id":"meu-relatorio","timestamp":"","size_bytes":3},)"
              R"({"id":"crash-2025-02-01T00-00-00Z","timestamp":"2025-02-01T00:00:00Z","size_bytes":12},)"
              R"({"id":"crash-2025-01-02T03-04-05Z","timestamp":"2025-01-02T03:04:05Z","size_bytes":7}])");
    EXPECT_EQ(ok("list_crash_reports", R"({"limit":0})"), "[]");
    EXPECT_EQ(ok("list_crash_reports", R"({"limit":1})"), R"([{"id":"meu-relatorio","timestamp":"","size_bytes":3}])");
    EXPECT_EQ(ok("list_crash_reports", R"({"limit":null})").size(), ok("list_crash_reports").size());
    EXPECT_EQ(err("list_crash_reports", R"({"limit":-3})"),
              R"(argumento inválido "limit" do comando list_crash_reports: esperado inteiro sem sinal de 64 bits: fora do intervalo)");

    struct Read {
        std::string id;
        bool ok;
        std::string expected;
    };
    const Read reads[] = {
        {"  crash-2025-01-02T03-04-05Z\t", true, R"({"a":1})"},
        {"crash-2025-02-01T00-00-00Z", true, "não é json"},
        {"../db", false, "id invalido (path traversal): ../db"},
        {" a/b ", false, "id invalido (path traversal): a/b"},
        {"a\\b", false, "id invalido (path traversal): a\\b"},
        {"x..y", false, "id invalido (path traversal): x..y"},
        {"   ", false, "id de crash report vazio"},
        {"", false, "id de crash report vazio"},
        {"nao-existe", false, "ler crash report: No such file or directory"},
    };
    for (const Read& r : reads) {
        CommandReply reply = call({"read_crash_report", "{\"id\":" + json_string(r.id) + "}"});
        EXPECT_EQ(reply.ok, r.ok) << r.id;
        EXPECT_EQ(r.ok ? std::string(reply.value.get_string().value_or("")) : reply.error(), r.expected) << r.id;
    }

    // Names are reduced to safe characters; the same name replaces the report.
    const std::pair<std::string, std::string> renamed[] = {
        {"a b", "a_b.json"}, {"relatório", "relat_rio.json"}, {"x.json", "x.json.json"}, {"~$%", "___.json"}};
    for (const auto& [name, file] : renamed) {
        EXPECT_EQ(ok("append_crash_report", "{\"filename\":" + json_string(name) + ",\"json\":\"primeiro\"}"), "null");
        EXPECT_EQ(ok("append_crash_report", "{\"filename\":" + json_string(name) + ",\"json\":\"segundo\"}"), "null");
        EXPECT_EQ(read_file(data_ / "crashes" / file), "segundo") << name;
        EXPECT_EQ(ok("read_crash_report", "{\"id\":" + json_string(name) + "}"), "\"segundo\"") << name;
    }
    EXPECT_NE(ok("list_crash_reports").find(R"({"id":"x.json","timestamp":"","size_bytes":7})"), std::string::npos);
    const std::pair<std::string, std::string> refused[] = {
        {"../../fora", "nome de arquivo invalido (path traversal): ../../fora"},
        {"/tmp/fora", "nome de arquivo invalido (path traversal): /tmp/fora"},
        {"..", "nome de arquivo invalido (path traversal): .."},
        {" \n", "nome do arquivo de crash report vazio"},
    };
    for (const auto& [name, message] : refused) {
        EXPECT_EQ(err("append_crash_report", "{\"filename\":" + json_string(name) + ",\"json\":\"x\"}"), message);
    }
    EXPECT_FALSE(fs::exists(data_ / "fora.json"));
    EXPECT_EQ(err("append_crash_report", R"({"filename":"c"})"),
              R"(argumento inválido "json" do comando append_crash_report: chave obrigatória ausente)");

    // A report that is not text, and more reports than the default limit.
    write(data_ / "crashes" / "binario.json", "\xff\xfe");
    EXPECT_EQ(err("read_crash_report", R"({"id":"binario"})"), "ler crash report: o arquivo não é texto UTF-8 válido");
    for (int i = 0; i < 60; ++i) write(data_ / "crashes" / ("r" + std::to_string(i) + ".json"), "{}");
    CommandReply many = call({"list_crash_reports"});
    EXPECT_EQ(many.value.size(), 50u);
    EXPECT_EQ(call({"list_crash_reports", R"({"limit":1000})"}).value.size(), 68u);
}

TEST_F(SessionScenario, ErrorLogAndRecentLogLines) {
    home_.env.push_back("ONDREL_LOG=off");  // the application's own lines would mix with these
    write(data_ / "logs" / "ondrel.log.2000-01-01", "velho1\r\nvelho2\nvelho3\n");
    write(data_ / "logs" / "ondrel.log.2000-01-02", "novo1\nnovo2");
    write(data_ / "logs" / "errors.log", "anterior\n");
    write(data_ / "logs" / "crash-2000-01-01_00-00-00.log", "panic\n");
    write(data_ / "logs" / "ondrel.lo", "quase\n");
    start();
    const std::string all = R"(["velho1","velho2","velho3","novo1","novo2"])";
    const std::pair<std::string, std::string> reads[] = {
        {"{}", all},
        {R"({"maxLines":null})", all},
        {R"({"maxLines":0})", all},
        {R"({"maxLines":3})", R"(["velho3","novo1","novo2"])"},
        {R"({"maxLines":1})", R"(["novo2"])"},
        {R"({"maxLines":18446744073709551615})", all},
    };
    for (const auto& [args, lines] : reads) EXPECT_EQ(ok("read_recent_logs_cmd", args), lines) << args;
    EXPECT_EQ(err("read_recent_logs_cmd", R"({"maxLines":-1})"),
              R"(argumento inválido "maxLines" do comando read_recent_logs_cmd: esperado inteiro sem sinal de 64 bits: fora do intervalo)");
    EXPECT_EQ(err("read_recent_logs_cmd", R"({"maxLines":18446744073709551616})"),
              R"(argumento inválido "maxLines" do comando read_recent_logs_cmd: esperado inteiro sem sinal de 64 bits, recebido número)");
    EXPECT_EQ(ok("read_recent_logs_count_cmd"), "5");

    EXPECT_EQ(ok("append_error_log", R"({"category":"ui","message":"falhou"})"), "null");
    EXPECT_EQ(ok("append_error_log", R"({"category":" rede ","message":"linha 1\nlinha 2"})"), "null");
    const std::regex expected(R"(anterior\n\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] ui \| falhou\n)"
                              R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\]  rede  \| linha 1\nlinha 2\n)");
    EXPECT_TRUE(std::regex_match(read_file(data_ / "logs" / "errors.log"), expected)) << read_file(data_ / "logs" / "errors.log");
    EXPECT_EQ(err("append_error_log", R"({"category":"ui"})"),
              R"(argumento inválido "message" do comando append_error_log: chave obrigatória ausente)");
    // errors.log and the crash files are not the application log.
    EXPECT_EQ(ok("read_recent_logs_count_cmd"), "5");
    EXPECT_EQ(ok("read_recent_logs_cmd"), all);
}

TEST_F(SessionScenario, CacheResetEmptiesTheAutosaveFolderOnly) {
    start();
    EXPECT_EQ(ok("reset_cache_cmd"), "0");
    write(data_ / "autosave" / "a.autosave.1.docx", "x");
    write(data_ / "autosave" / "b.txt", "x");
    write(data_ / "autosave" / "sub" / "c.autosave.2.docx", "x");
    write(data_ / "crashes" / "crash-1.json", "{}");
    EXPECT_EQ(ok("reset_cache_cmd"), "2");
    EXPECT_TRUE(fs::exists(data_ / "autosave" / "sub" / "c.autosave.2.docx"));
    EXPECT_TRUE(fs::exists(data_ / "crashes" / "crash-1.json"));
    EXPECT_TRUE(fs::exists(data_ / "db.sqlite"));
    EXPECT_EQ(ok("reset_cache_cmd"), "0");
}

// ---------------------------------------------------------------------------------------------
// System information

TEST_F(SessionScenario, SystemInformation) {
    start();
    const std::string dir = json_string(data_.string());
    const std::string logs = json_string((data_ / "logs").string());
    EXPECT_EQ(ok("system_info_cmd"),
              R"({"os":"linux","arch":"x86_64","app_version":"0.14.0","data_dir":)" + dir + R"(,"log_dir":)" + logs + "}");
    EXPECT_EQ(ok("app_info"), R"({"name":"Ondrel","version":"0.14.0","data_dir":)" + dir + "}");

    CommandReply first = call({"suporte_contexto"});
    ASSERT_TRUE(first.ok) << first.error();
    const std::string id(first.value["instalacao"].as_string());
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << id;
    EXPECT_EQ(first.text(), R"({"instalacao":")" + id + R"(","versao":"0.14.0","sistema":"linux","canal":"stable","portatil":false})");
    EXPECT_EQ(read_file(data_ / "instalacao.id"), id);
    EXPECT_EQ(call({"suporte_contexto"}).value["instalacao"].as_string(), id);
    fs::remove(data_ / "instalacao.id");
    EXPECT_NE(call({"suporte_contexto"}).value["instalacao"].as_string(), id);

    const std::pair<std::string, std::string> channels[] = {
        {"  BETA ", "beta"}, {"beta", "beta"}, {"alfa", "stable"}, {"beta2", "stable"}, {"", "stable"}};
    for (const auto& [value, canal] : channels) {
        ok("set_setting", R"({"key":"updater.channel","value":)" + json_string(value) + "}");
        EXPECT_EQ(call({"suporte_contexto"}).value["canal"].as_string(), canal) << value;
    }
}

TEST_F(SessionScenario, NumberFormatOfTheUsersLocale) {
    struct Case {
        std::vector<std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {{"LC_ALL=", "LC_NUMERIC=", "LANG=C.UTF-8"}, R"({"locale":null,"decimal":".","milhar":null})"},
        {{"LC_ALL=pt_BR.UTF-8", "LANG=C.UTF-8"}, R"({"locale":"pt-BR","decimal":null,"milhar":null})"},
        {{"LC_ALL=", "LC_NUMERIC=POSIX", "LANG=de_DE.UTF-8"}, R"({"locale":null,"decimal":".","milhar":null})"},
    };
    const std::vector<std::string> base_env = home_.env;
    for (const Case& c : cases) {
        home_.env = base_env;
        home_.env.insert(home_.env.end(), c.env.begin(), c.env.end());
        runner_.reset();
        start();
        EXPECT_EQ(ok("regiao_numerica_do_sistema"), c.expected) << ::testing::PrintToString(c.env);
    }
}

// Portable mode: the executable copied into a folder of its own, where its data folder goes.
// Account and support commands refuse bad input before any request, and without a session report
// signed out.
TEST_F(SessionScenario, AccountCommandsRefuseBadInputBeforeAnyRequest) {
    start();
    struct Case {
        CommandCall call;
        bool ok;
        std::string answer;  // the result's JSON text, or the start of the error
    };
    const Case cases[] = {
        {{"conta_estado"}, true, R"({"conectado":false,"perfil":null})"},
        {{"conta_pedir_codigo", R"({"email":"a@b","idioma":"en"})"}, false, "email_invalido"},
        {{"conta_pedir_codigo", R"({"email":"a b@c.co","idioma":"en"})"}, false, "email_invalido"},
        {{"conta_entrar", R"({"email":"a@b.co","codigo":"12345"})"}, false, "codigo_invalido"},
        {{"conta_entrar", R"({"email":"a@b.co","codigo":"\u0661\u0662\u0663\u0664\u0665\u0666"})"}, false,
         "codigo_invalido"},
        {{"conta_entrar", R"({"email":"@b.co","codigo":"123456"})"}, false, "email_invalido"},
        {{"conta_entrar", R"({"email":5,"codigo":"123456"})"}, false, "argumento inválido \"email\""},
        {{"conta_atualizar", R"({"perfil":{"nome":5}})"}, false, "argumento inválido \"perfil\""},
        {{"conta_atualizar", R"({"perfil":{"aceita_novidades":"sim"}})"}, false, "argumento inválido \"perfil\""},
        {{"conta_atualizar", R"({"perfil":[1,2,3,4,5,6,7,8]})"}, false, "argumento inválido \"perfil\""},
        {{"conta_atualizar", "{}"}, false, "argumento inválido \"perfil\""},
        {{"conta_enviar_foto", R"({"bytes":[1,256],"tipo":"image/png"})"}, false, "argumento inválido \"bytes\""},
        {{"conta_enviar_foto", R"({"bytes":"iVBO","tipo":"image/png"})"}, false, "argumento inválido \"bytes\""},
        {{"conta_enviar_foto", R"({"bytes":[1,2],"tipo":7})"}, false, "argumento inválido \"tipo\""},
        {{"conta_enviar_foto", R"({"bytes":[1,2],"tipo":"image/gif"})"}, false, "foto_tipo"},
        {{"conta_enviar_foto", R"({"bytes":[],"tipo":"image/png"})"}, false, "foto_tipo"},
        {{"suporte_enviar_pedido", R"({"mensagem":5,"diagnostico":""})"}, false, "argumento inválido \"mensagem\""},
        {{"suporte_enviar_pedido", R"({"mensagem":""})"}, false, "argumento inválido \"diagnostico\""},
        {{"suporte_enviar_pedido", R"({"mensagem":"","diagnostico":")" + std::string(20001, 'x') + R"("})"}, false,
         "grande_demais"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.command + " " + c.call.args);
        const CommandReply reply = call(c.call);
        ASSERT_EQ(reply.ok, c.ok) << reply.error();
        if (c.ok) {
            EXPECT_EQ(reply.text(), c.answer);
        } else {
            EXPECT_TRUE(reply.error().starts_with(c.answer)) << reply.error();
        }
    }
}

TEST_F(SessionScenario, SupportContextInPortableMode) {
    const fs::path exe = home_.root() / "portatil" / "lumaro";
    fs::create_directories(exe.parent_path());
    fs::copy_file(testing::lumaro_path(), exe);
    struct Case {
        std::vector<std::string> args;
        bool marker;
        bool portable;
    };
    for (const Case& c : {Case{{"-p"}, false, true}, Case{{"--portable"}, false, true}, Case{{}, true, true},
                          Case{{}, false, false}}) {
        if (c.marker) write(exe.parent_path() / "portatil.txt", "");
        runner_.reset();
        start(c.args, exe);
        CommandReply reply = call({"suporte_contexto"});
        ASSERT_TRUE(reply.ok) << reply.error();
        EXPECT_EQ(reply.value["portatil"].as_bool(), c.portable) << ::testing::PrintToString(c.args) << c.marker;
        const std::string where(call({"db_path"}).value.as_string());
        EXPECT_EQ(where.starts_with((exe.parent_path() / "data").string()), c.portable) << where;
        fs::remove(exe.parent_path() / "portatil.txt");
    }
}

// ---------------------------------------------------------------------------------------------
// File checks and the autotext list

TEST_F(SessionScenario, FileChecks) {
    const fs::path dir = home_.root() / "arquivos";
    const std::string cfb = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "resto";
    write(dir / "RELATORIO.DOC", cfb);
    write(dir / "planilha.xls", cfb);
    write(dir / "slides.Ppt", cfb);
    write(dir / "mensagem.msg", cfb);
    write(dir / "semextensao", cfb);
    write(dir / ".doc", cfb);
    write(dir / "curto.doc", "\xD0\xCF\x11\xE0\xA1");
    write(dir / "texto.txt", "só texto");
    auto zip_with = [&](const fs::path& path, std::string_view entry) {
        zip::Writer out(time::system_clock().now());
        ASSERT_TRUE(out.add("[Content_Types].xml", "<Types/>"));
        ASSERT_TRUE(out.add(entry, "x"));
        write(path, *out.finish());
    };
    zip_with(dir / "macros.docm", "word/vbaProject.bin");
    zip_with(dir / "macros.xlsm", "xl/vbaProject.bin");
    zip_with(dir / "maiusculas.docm", "word/VBAPROJECT.BIN");
    zip_with(dir / "documento.docx", "word/document.xml");
    ASSERT_EQ(::mkfifo((dir / "fila.doc").c_str(), 0600), 0);
    fs::create_symlink(dir / "macros.docm", dir / "atalho.docm");
    start();

    auto p = [&](const std::string& name) { return "{\"path\":" + json_string(name.empty() ? "" : (dir / name).string()) + "}"; };
    struct Case {
        std::string command, file, expected;
    };
    const Case cases[] = {
        {"check_file_exists", "RELATORIO.DOC", "true"},
        {"check_file_exists", "atalho.docm", "true"},
        {"check_file_exists", ".", "false"},
        {"check_file_exists", "nada", "false"},
        {"check_file_exists", "", "false"},
        {"check_file_exists", "fila.doc", "false"},
        {"check_dir_exists", ".", "true"},
        {"check_dir_exists", "RELATORIO.DOC", "false"},
        {"check_dir_exists", "nada", "false"},
        {"check_dir_exists", "", "false"},
        {"detect_legacy_format", "RELATORIO.DOC", R"("doc")"},
        {"detect_legacy_format", "planilha.xls", R"("xls")"},
        {"detect_legacy_format", "slides.Ppt", R"("ppt")"},
        {"detect_legacy_format", "mensagem.msg", R"("unknown")"},
        {"detect_legacy_format", "semextensao", R"("unknown")"},
        {"detect_legacy_format", ".doc", R"("unknown")"},
        {"detect_legacy_format", "documento.docx", "null"},
        {"detect_legacy_format", "curto.doc", "null"},
        {"detect_legacy_format", "nada.doc", "null"},
        {"detect_legacy_format", ".", "null"},
        {"detect_legacy_format", "fila.doc", "null"},
        {"path_contains_vba_macros", "macros.docm", "true"},
        {"path_contains_vba_macros", "macros.xlsm", "true"},
        {"path_contains_vba_macros", "atalho.docm", "true"},
        {"path_contains_vba_macros", "maiusculas.docm", "false"},
        {"path_contains_vba_macros", "documento.docx", "false"},
        {"path_contains_vba_macros", "texto.txt", "false"},
        {"path_contains_vba_macros", "nada", "false"},
        {"path_contains_vba_macros", "fila.doc", "false"},
    };
    for (const Case& c : cases) {
        const std::string args = c.file == "." ? "{\"path\":" + json_string(dir.string()) + "}" : p(c.file);
        EXPECT_EQ(ok(c.command, args), c.expected) << c.command << " " << c.file;
    }
    EXPECT_EQ(ok("check_file_exists", "{\"path\":" + json_string((dir / "texto.txt").string() + std::string(1, '\0') + "x") + "}"),
              "false");
    EXPECT_EQ(err("check_file_exists", "{}"),
              R"(argumento inválido "path" do comando check_file_exists: chave obrigatória ausente)");
    EXPECT_EQ(ok("db_path"), json_string((data_ / "db.sqlite").string()));
    EXPECT_EQ(ok("take_pending_open_files"), "[]");
}

TEST_F(SessionScenario, AutotextList) {
    start();
    EXPECT_EQ(ok("autotexto_listar"), "[]");
    const std::pair<std::string, std::string> stores[] = {
        {R"([{"nome":"Assinatura","blocos":[{"tipo":"p","texto":"Att.,"}]},{"nome":"Vazio","blocos":null}])",
         R"([{"nome":"Assinatura","blocos":[{"tipo":"p","texto":"Att.,"}]},{"nome":"Vazio","blocos":null}])"},
        {R"([ {"blocos": {"z": 1, "a": [1.5, "x"]}, "extra": true, "nome": "Ordem"} ])",
         R"([{"nome":"Ordem","blocos":{"z":1,"a":[1.5,"x"]}}])"},
        {"[]", "[]"},
        {R"([{"nome":"Bom","blocos":[]},{"nome":"Sem blocos"}])", "[]"},
        {R"([{"blocos":[]}])", "[]"},
        {R"([{"nome":3,"blocos":[]}])", "[]"},
        {R"([{"nome":"a","nome":"b","blocos":[]}])", "[]"},
        {R"({"nome":"a","blocos":[]})", "[]"},
        {"não é json", "[]"},
        {"[1]", "[]"},
    };
    for (const auto& [content, expected] : stores) {
        write(data_ / "autotexto.json", content);
        EXPECT_EQ(ok("autotexto_listar"), expected) << content;
    }
}

// Documents named on the command line reach the front end once, through a session.
TEST(PendingOpenFilesCommand, ReturnedOnceInCommandLineOrder) {
    AppHome home;
    write(home.root() / "Carta.docx", "x");
    write(home.root() / "Contas.xlsx", "x");
    testing::SessionRunner session(home, {(home.root() / "Carta.docx").string(), (home.root() / "Contas.xlsx").string()});
    ASSERT_TRUE(session.ready());
    CommandReply first = session.call({"take_pending_open_files"});
    EXPECT_EQ(first.text(), R"([{"path":)" + json_string((home.root() / "Carta.docx").string()) + R"(,"module":"docs"},)" +
                                R"({"path":)" + json_string((home.root() / "Contas.xlsx").string()) + R"(,"module":"sheets"}])");
    EXPECT_EQ(session.call({"take_pending_open_files"}).text(), "[]");
}


// ---------------------------------------------------------------------------------------------
// Every command through both transports

class EveryCommand : public CommandHarness, public ::testing::WithParamInterface<Transport> {
protected:
    Transport transport() const override { return GetParam(); }

    struct Row {
        CommandCall call;
        bool ok;
        std::string expected;  // result JSON text or error message
        bool pattern = false;  // expected is a regular expression
    };

    // "$DATA" stands for the data folder and "$FILES" for a folder of test files, in the
    // arguments and in the expectation.
    std::string expand(std::string text, bool for_regex) const {
        const std::pair<std::string, std::string> places[] = {{"$DATA", data_.string()}, {"$FILES", files_.string()}};
        for (const auto& [name, value] : places) {
            const std::string with =
                for_regex ? std::regex_replace(value, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") : value;
            for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), with);
        }
        return text;
    }

    void check(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            CommandCall c = r.call;
            c.args = expand(c.args, false);
            CommandReply reply = call(c);
            const std::string got = reply.ok ? reply.text() : reply.error();
            const std::string expected = expand(r.expected, r.pattern);
            EXPECT_EQ(reply.ok, r.ok) << c.command << " " << c.args << ": " << got;
            if (r.pattern) {
                EXPECT_TRUE(std::regex_match(got, std::regex(expected))) << c.command << " " << c.args << ": " << got;
            } else {
                EXPECT_EQ(got, expected) << c.command << " " << c.args;
            }
        }
    }

    const fs::path files_ = home_.root() / "arquivos";
};

INSTANTIATE_TEST_SUITE_P(Transports, EveryCommand, ::testing::Values(Transport::Session, Transport::Invoke),
                         [](const auto& info) { return info.param == Transport::Session ? "Sessao" : "Invoke"; });

TEST_P(EveryCommand, Settings) {
    start();
    check({
        {{"set_setting", R"({"key":"tema","value":"claro"})"}, true, "null"},
        {{"get_setting", R"({"key":"tema"})"}, true, R"("claro")"},
        {{"get_setting", R"({"key":"nunca"})"}, true, "null"},
        {{"get_all_settings"}, true, R"({"tema":"claro"})"},
        {{"set_setting", R"({"key":"tema","value":5})"}, false,
         R"(argumento inválido "value" do comando set_setting: esperado texto, recebido inteiro)"},
        {{"delete_setting_cmd", R"({"key":"tema"})"}, true, "null"},
        {{"get_all_settings"}, true, "{}"},
    });
}

TEST_P(EveryCommand, RecentDocuments) {
    start();
    ok("db_path");
    {
        auto db = storage::sqlite::Connection::open(data_ / "db.sqlite");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->set_busy_timeout(std::chrono::seconds(10)));
        ASSERT_TRUE(db->execute_batch(
            "INSERT INTO documentos_recentes (caminho, tipo, ultimo_acesso, criado_em, pinned) VALUES "
            "('/docs/A.docx', 'docx', '2025-01-02 10:00:00', '2025-01-01 09:00:00', 1), "
            "('/docs/B.xlsx', 'xlsx', '2025-01-03 10:00:00', '2025-01-03 10:00:00', 0), "
            "('/docs/C.pptx', 'pptx', '2024-12-25 10:00:00', '2024-12-25 10:00:00', 0);"));
    }
    const std::string a = R"({"documento_id":1,"caminho":"/docs/A.docx","tipo":"docx","ultimo_acesso":"2025-01-02 10:00:00","criado_em":"2025-01-01 09:00:00","pinned":)";
    const std::string b = R"({"documento_id":2,"caminho":"/docs/B.xlsx","tipo":"xlsx","ultimo_acesso":"2025-01-03 10:00:00","criado_em":"2025-01-03 10:00:00","pinned":false})";
    const std::string c = R"({"documento_id":3,"caminho":"/docs/C.pptx","tipo":"pptx","ultimo_acesso":"2024-12-25 10:00:00","criado_em":"2024-12-25 10:00:00","pinned":)";
    check({
        {{"list_recent", R"({"limit":2})"}, true, "[" + a + "true}," + b + "]"},
        {{"unpin_recent_file_cmd", R"({"documentoId":1})"}, true, "null"},
        {{"pin_recent_file_cmd", R"({"documentoId":3})"}, true, "null"},
        {{"list_recent", R"({"limit":10})"}, true, "[" + c + "true}," + b + "," + a + "false}]"},
        {{"remove_recent_file", R"({"path":"/docs/B.xlsx"})"}, true, "null"},
        {{"clear_recent_files_cmd"}, true, "1"},
        {{"list_recent", R"({"limit":10})"}, true, "[" + c + "true}]"},
        {{"list_recent", R"({"limit":-1})"}, false,
         R"(argumento inválido "limit" do comando list_recent: esperado inteiro sem sinal de 32 bits: fora do intervalo)"},
    });
}

TEST_P(EveryCommand, Autosave) {
    write(data_ / "autosave" / "x.autosave.12.DOCX", "12345");
    start();
    const std::vector<std::pair<std::string, std::string>> docs = {{"x-ondrel-autosave-module", "docs"}};
    const std::string entry = R"(\{"path":"$DATA/autosave/%s","original_basename":"%s","timestamp_ms":\d+,"module":"%s","extension":"%s","size_bytes":%s\})";
    auto entry_of = [&](std::string name, std::string base, std::string module, std::string ext, std::string size) {
        std::string e = entry;
        for (const std::string* part : {&name, &base, &module, &ext, &size}) e.replace(e.find("%s"), 2, *part);
        return e;
    };
    const std::string tagged = R"([^"]+\.autosave-[0-9a-f]{16}\.\d+\.)";
    check({
        {{"list_autosaves_cmd"}, true,
         R"([{"path":"$DATA/autosave/x.autosave.12.DOCX","original_basename":"x","timestamp_ms":12,"module":"docs","extension":"DOCX","size_bytes":5}])"},
        {{"autosave_document_cmd", "{}", std::string("PK\x03\x04"),
          {{"x-ondrel-autosave-module", "docs"}, {"x-ondrel-autosave-path-b64", b64("C:\\Dados\\Vendas.xlsm")}}},
         true, R"("$DATA/autosave/Vendas\.autosave-[0-9a-f]{16}\.\d+\.xlsm")", true},
        {{"autosave_document_cmd", "[80,75]", std::nullopt, {{"x-ondrel-autosave-module", "sheets"}}}, true,
         R"("$DATA/autosave/untitled\.autosave-[0-9a-f]{16}\.\d+\.xlsx")", true},
        {{"autosave_document_cmd", "{}", std::string(), docs}, false,
         "autosave: corpo vazio (0 byte) — recusado para nao expulsar backups validos"},
        {{"autosave_document_cmd", "{}", std::string("PK")}, false, "autosave: header 'x-ondrel-autosave-module' ausente"},
        {{"autosave_document_cmd", R"({"bytes":[1]})", std::nullopt, docs}, false,
         "autosave: esperado corpo cru (bytes) no IPC, recebido payload JSON"},
        {{"delete_autosave_cmd", R"({"path":"$DATA/autosave/x.autosave.12.DOCX"})"}, true, "null"},
        {{"delete_autosave_cmd", R"({"path":"$DATA/autosave/x.autosave.12.DOCX"})"}, false,
         "delete_autosave: No such file or directory"},
        {{"delete_autosave_cmd", R"({"path":"$DATA/autosave/../db.sqlite"})"}, false,
         "delete_autosave: caminho fora da pasta de autosave: $DATA/autosave/../db.sqlite"},
        {{"list_autosaves_cmd"}, true,
         "\\[" + entry_of(tagged + "xlsx", "untitled", "sheets", "xlsx", "2") + "," +
             entry_of(tagged + "xlsm", "Vendas", "unknown", "xlsm", "4") + "\\]",
         true},
    });
    EXPECT_TRUE(fs::exists(data_ / "db.sqlite"));
}

TEST_P(EveryCommand, LogsCrashReportsAndCacheReset) {
    home_.env.push_back("ONDREL_LOG=off");  // the application's own lines would mix with these
    write(data_ / "logs" / "ondrel.log.2000-01-01", "a\nb\n");
    write(data_ / "logs" / "ondrel.log.2000-01-02", "c\r\nd");
    write(data_ / "crashes" / "crash-2025-01-02T03-04-05Z.json", R"({"a":1})");
    write(data_ / "autosave" / "um.autosave.1.docx", "x");
    write(data_ / "autosave" / "dois", "x");
    write(data_ / "autosave" / "sub" / "tres", "x");
    start();
    check({
        {{"list_crash_reports"}, true,
         R"([{"id":"crash-2025-01-02T03-04-05Z","timestamp":"2025-01-02T03:04:05Z","size_bytes":7}])"},
        {{"read_crash_report", R"({"id":" crash-2025-01-02T03-04-05Z "})"}, true, R"("{\"a\":1}")"},
        {{"read_crash_report", R"({"id":"../db"})"}, false, "id invalido (path traversal): ../db"},
        {{"read_crash_report", R"({"id":"\t"})"}, false, "id de crash report vazio"},
        {{"append_crash_report", R"({"filename":"relatório","json":"{}"})"}, true, "null"},
        {{"append_crash_report", R"({"filename":"a/b","json":"{}"})"}, false,
         "nome de arquivo invalido (path traversal): a/b"},
        {{"append_crash_report", R"({"filename":" ","json":"{}"})"}, false, "nome do arquivo de crash report vazio"},
        {{"list_crash_reports", R"({"limit":1})"}, true, R"([{"id":"relat_rio","timestamp":"","size_bytes":2}])"},
        {{"read_crash_report", R"({"id":"relatório"})"}, true, R"("{}")"},
        {{"append_error_log", R"({"category":"ui","message":"falhou"})"}, true, "null"},
        {{"read_recent_logs_cmd", R"({"maxLines":3})"}, true, R"(["b","c","d"])"},
        {{"read_recent_logs_cmd"}, true, R"(["a","b","c","d"])"},
        {{"read_recent_logs_count_cmd"}, true, "4"},
        {{"reset_cache_cmd"}, true, "2"},
        {{"reset_cache_cmd"}, true, "0"},
    });
    EXPECT_TRUE(std::regex_match(read_file(data_ / "logs" / "errors.log"),
                                 std::regex(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] ui \| falhou\n)")));
    EXPECT_TRUE(fs::exists(data_ / "autosave" / "sub" / "tres"));
}

TEST_P(EveryCommand, SystemInformation) {
    home_.env.insert(home_.env.end(), {"LC_ALL=", "LC_NUMERIC=", "LANG=C.UTF-8"});
    start();
    const std::string context = R"(\{"instalacao":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}","versao":"0\.14\.0","sistema":"linux","canal":"%s","portatil":false\})";
    check({
        {{"system_info_cmd"}, true,
         R"({"os":"linux","arch":"x86_64","app_version":"0.14.0","data_dir":"$DATA","log_dir":"$DATA/logs"})"},
        {{"app_info"}, true, R"({"name":"Ondrel","version":"0.14.0","data_dir":"$DATA"})"},
        {{"suporte_contexto"}, true, std::regex_replace(context, std::regex("%s"), "stable"), true},
        {{"set_setting", R"({"key":"updater.channel","value":" Beta"})"}, true, "null"},
        {{"suporte_contexto"}, true, std::regex_replace(context, std::regex("%s"), "beta"), true},
        {{"regiao_numerica_do_sistema"}, true, R"({"locale":null,"decimal":".","milhar":null})"},
    });
}

TEST_P(EveryCommand, FileChecksAndAutotext) {
    write(files_ / "RELATORIO.DOC", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "resto");
    zip::Writer out(time::system_clock().now());
    ASSERT_TRUE(out.add("word/vbaProject.bin", "x"));
    write(files_ / "macros.docm", *out.finish());
    write(data_ / "autotexto.json", R"([{"nome":"Assinatura","blocos":[{"texto":"Att.,","tipo":"p"}]}])");
    start();
    check({
        {{"check_file_exists", R"({"path":"$FILES/RELATORIO.DOC"})"}, true, "true"},
        {{"check_file_exists", R"({"path":"$FILES"})"}, true, "false"},
        {{"check_dir_exists", R"({"path":"$FILES"})"}, true, "true"},
        {{"check_dir_exists", R"({"path":"$FILES/RELATORIO.DOC"})"}, true, "false"},
        {{"detect_legacy_format", R"({"path":"$FILES/RELATORIO.DOC"})"}, true, R"("doc")"},
        {{"detect_legacy_format", R"({"path":"$FILES/macros.docm"})"}, true, "null"},
        {{"detect_legacy_format", R"({"path":"$FILES/nada.doc"})"}, true, "null"},
        {{"path_contains_vba_macros", R"({"path":"$FILES/macros.docm"})"}, true, "true"},
        {{"path_contains_vba_macros", R"({"path":"$FILES/RELATORIO.DOC"})"}, true, "false"},
        {{"path_contains_vba_macros", R"({"caminho":"x"})"}, false,
         R"(argumento inválido "path" do comando path_contains_vba_macros: chave obrigatória ausente)"},
        {{"db_path"}, true, R"("$DATA/db.sqlite")"},
        {{"take_pending_open_files"}, true, "[]"},
        {{"autotexto_listar"}, true, R"([{"nome":"Assinatura","blocos":[{"texto":"Att.,","tipo":"p"}]}])"},
    });
}

}  // namespace
}  // namespace ondrel::app
