// End to end: start-up of the lumaro executable with temporary XDG folders: the data folder and
// what start-up puts in it, portable mode, the failed-launch counter and documents named on the
// command line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>

#include <fstream>
#include <iterator>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "src/tests/app_process.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using serde::Json;
using testing::AppProcess;

using ondrel::testing::read_file;

std::string all_logs(const fs::path& data_dir) {
    std::string text;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir / "logs", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with("ondrel.log")) text += read_file(it->path());
    }
    return text;
}

std::vector<std::string> marker_files(const fs::path& data_dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with("launch-") && name.ends_with(".marker")) names.push_back(name);
    }
    return names;
}

size_t occurrences(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override { env_.push_back("ONDREL_LOG=debug"); }

    // Starts the application, waits for its ready line and returns the process.
    std::unique_ptr<AppProcess> start(const std::vector<std::string>& args = {}, fs::path exe = testing::lumaro_path()) {
        auto app = std::make_unique<AppProcess>(exe, args, env_);
        auto ready = app->out().next_of("ready");
        EXPECT_TRUE(ready) << app->read_stderr();
        if (ready) data_dir_ = fs::path(std::string((*ready)["data_dir"].get_string().value_or("")));
        return app;
    }
    static int quit(AppProcess& app) {
        app.close_stdin();
        return app.wait();
    }

    testing::TempXdg temp_{"inicio"};
    const fs::path& root_ = temp_.root;
    std::vector<std::string>& env_ = temp_.env;
    fs::path data_dir_;
};

TEST_F(Startup, FirstStartCreatesTheDataFolderAndASecondReusesIt) {
    auto first = start();
    const fs::path expected = root_ / "data" / "com.ondrel.suite";
    EXPECT_EQ(data_dir_, expected);
    EXPECT_EQ(mode_of(expected), 0700u);
    EXPECT_TRUE(fs::is_directory(root_ / "state" / "com.ondrel.suite" / "webview"));
    EXPECT_EQ(marker_files(expected), (std::vector<std::string>{"launch-" + std::to_string(first->pid()) + ".marker"}));
    EXPECT_EQ(quit(*first), 0);
    struct stat db {};
    ASSERT_EQ(::stat((expected / "db.sqlite").c_str(), &db), 0) << "the database is created";
    EXPECT_TRUE(marker_files(expected).empty()) << "a clean exit removes its marker";
    EXPECT_FALSE(fs::exists(expected / "launch-fails.json"));
    const std::string logs = all_logs(expected);
    EXPECT_NE(logs.find("Ondrel boot version=0.14.0 data_dir=" + expected.string()), std::string::npos) << logs;
    EXPECT_NE(logs.find("updater: fresh boot (sem marker prévio)"), std::string::npos);

    auto second = start();
    EXPECT_EQ(data_dir_, expected);
    EXPECT_EQ(quit(*second), 0);
    struct stat again_db {};
    ASSERT_EQ(::stat((expected / "db.sqlite").c_str(), &again_db), 0);
    EXPECT_EQ(again_db.st_ino, db.st_ino) << "the second start opens the same database";
    const std::string again = all_logs(expected);
    EXPECT_EQ(occurrences(again, "Ondrel boot"), 2u);
}

TEST_F(Startup, ADamagedDatabaseOrAnUnwritableLogFolderStopsStartUp) {
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    fs::create_directories(data);
    std::ofstream(data / "db.sqlite") << std::string(4096, 'x');  // not a database
    {
        AppProcess app(testing::lumaro_path(), {}, env_);
        EXPECT_EQ(app.wait(), 1);
        EXPECT_TRUE(app.read_stderr().starts_with("falha na inicialização: "));
        EXPECT_FALSE(app.out().next_of("ready"));
        EXPECT_TRUE(fs::is_directory(data / "logs")) << "logging was up before the database";
    }
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "logs") << "";  // a file where the log folder belongs
    AppProcess app(testing::lumaro_path(), {}, env_);
    EXPECT_EQ(app.wait(), 1);
    EXPECT_TRUE(app.read_stderr().starts_with("falha na inicialização: "));
    EXPECT_FALSE(fs::exists(data / "db.sqlite")) << "the database is not touched";
}

TEST_F(Startup, PortableModeKeepsEverythingBesideTheExecutable) {
    const fs::path bin = root_ / "pendrive";
    fs::create_directories(bin);
    fs::copy_file(testing::lumaro_path(), bin / "lumaro");
    std::ofstream(bin / "portatil.txt") << "";

    auto by_marker = start({}, bin / "lumaro");
    EXPECT_EQ(data_dir_, bin / "data");
    EXPECT_EQ(quit(*by_marker), 0);
    EXPECT_TRUE(fs::is_directory(bin / "data" / "webview"));
    EXPECT_TRUE(fs::exists(bin / "data" / "db.sqlite"));
    EXPECT_NE(all_logs(bin / "data").find("Ondrel boot version=0.14.0 data_dir=" + (bin / "data").string()),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "data" / "com.ondrel.suite")) << "the per-user folder is not touched";

    fs::remove(bin / "portatil.txt");
    auto by_flag = start({"--portable"}, bin / "lumaro");
    EXPECT_EQ(data_dir_, bin / "data");
    EXPECT_EQ(quit(*by_flag), 0);
    auto installed = start({}, bin / "lumaro");
    EXPECT_EQ(data_dir_, root_ / "data" / "com.ondrel.suite");
    EXPECT_EQ(quit(*installed), 0);
}

TEST_F(Startup, FailedLaunchesAreCountedAndTheFourthStartReportsTheRollback) {
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    fs::create_directories(data / "backup");
    std::ofstream(data / "backup" / "ondrel-0.13.2.AppImage") << "x";
    for (int killed = 1; killed <= 3; ++killed) {
        auto app = start();
        if (killed >= 2) {
            // The warning goes through the asynchronous log queue: a kill right after "ready" could
            // drop it, so wait (bounded) until it is on disk before killing.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (occurrences(all_logs(data), "incrementando counter") < static_cast<std::size_t>(killed - 1) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        app->kill_hard();
        if (killed >= 2) {
            // The start after a killed launch counted it.
            auto fails = serde::parse_json(read_file(data / "launch-fails.json"));
            ASSERT_TRUE(fails) << killed;
            EXPECT_EQ((*fails)["count"].get_u64(), static_cast<uint64_t>(killed - 1));
            EXPECT_EQ((*fails)["version"].get_string(), "0.14.0");
        }
        EXPECT_EQ(marker_files(data).size(), 1u) << "dead markers are cleared, the own one written";
    }
    auto fourth = start();
    EXPECT_EQ(quit(*fourth), 0);
    const std::string logs = all_logs(data);
    EXPECT_EQ(occurrences(logs, "updater: boot anterior crashou silenciosamente — incrementando counter"), 2u);
    EXPECT_NE(logs.find("updater: 3+ launch fails consecutivos — TRIGGER ROLLBACK version=0.14.0"), std::string::npos);
    EXPECT_NE(logs.find("updater: backup candidato selecionado para rollback — owner deve restaurar manualmente backup=" +
                        (data / "backup" / "ondrel-0.13.2.AppImage").string()),
              std::string::npos)
        << logs;
    EXPECT_FALSE(fs::exists(data / "launch-fails.json")) << "the rollback clears the counter";

    // A launch killed after that counts 1 again.
    auto fifth = start();
    fifth->kill_hard();
    auto sixth = start();
    EXPECT_EQ((*serde::parse_json(read_file(data / "launch-fails.json")))["count"].get_u64(), 1u);
    EXPECT_EQ(quit(*sixth), 0);
}

TEST_F(Startup, TerminationSignalsQuitCleanlyAndCountNoFailedLaunch) {
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        auto app = start();
        ASSERT_EQ(::kill(app->pid(), signal), 0);
        EXPECT_EQ(app->wait(), 0) << app->read_stderr();
        EXPECT_TRUE(marker_files(data).empty()) << "the launch marker is cleared";
    }
    auto next = start();
    EXPECT_EQ(quit(*next), 0);
    EXPECT_EQ(occurrences(all_logs(data), "crashou silenciosamente"), 0u);
    EXPECT_FALSE(fs::exists(data / "launch-fails.json"));
}

TEST_F(Startup, TheDataFolderAndWhatStartUpPutsInItArePrivate) {
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    fs::create_directories(data);
    ::chmod(data.c_str(), 0755);  // as an older install left it
    auto app = start();
    ASSERT_TRUE(app->send(R"({"type":"invoke","id":1,"command":"set_setting","args":{"key":"tema","value":"escuro"}})"));
    ASSERT_TRUE(app->out().next_of("reply"));
    EXPECT_EQ(mode_of(data), 0700u) << "an existing folder is tightened";
    EXPECT_EQ(mode_of(data / "logs"), 0700u);
    std::vector<fs::path> files = {data / "db.sqlite", data / "db.sqlite-wal", data / "migrations.lock",
                                   data / ("launch-" + std::to_string(app->pid()) + ".marker")};
    for (const auto& entry : fs::directory_iterator(data / "logs")) files.push_back(entry.path());
    for (const fs::path& file : files) EXPECT_EQ(mode_of(file), 0600u) << file;
    EXPECT_EQ(quit(*app), 0);
}

TEST_F(Startup, TemporariesLeftByAKilledWriteAreRemovedAtStart) {
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    const std::vector<fs::path> stale = {data / "launch-fails.json.ondrel-tmp.77.1700000000000000000.0",
                                         data / "autosave" / "doc.autosave-1.2.docx.ondrel-tmp.77.1700000000000000000.1"};
    fs::create_directories(data / "autosave");
    for (const fs::path& file : stale) {
        std::ofstream(file) << "x";
        const timespec times[2] = {{::time(nullptr) - 300, 0}, {::time(nullptr) - 300, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    auto app = start();
    EXPECT_EQ(quit(*app), 0);
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(Startup, ACleanExitLeavesTheWriteAheadLogEmpty) {
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal);
        auto app = start();
        ASSERT_TRUE(app->send(R"({"type":"invoke","id":1,"command":"set_setting","args":{"key":"tema","value":"escuro"}})"));
        ASSERT_TRUE(app->out().next_of("reply"));
        if (by_signal) ::kill(app->pid(), SIGTERM);
        EXPECT_EQ(by_signal ? app->wait() : quit(*app), 0);
        std::error_code ec;
        const auto wal_size = fs::file_size(data / "db.sqlite-wal", ec);
        EXPECT_TRUE(ec || wal_size == 0) << wal_size << " bytes left in the log";
    }
}

TEST_F(Startup, ASecondInstanceLeavesTheFirstOnesMarkerAlone) {
    auto first = start();
    auto second = start();
    const fs::path data = root_ / "data" / "com.ondrel.suite";
    EXPECT_EQ(marker_files(data).size(), 2u);
    EXPECT_EQ(quit(*second), 0);
    EXPECT_EQ(marker_files(data), (std::vector<std::string>{"launch-" + std::to_string(first->pid()) + ".marker"}));
    EXPECT_EQ(quit(*first), 0);
    EXPECT_NE(all_logs(data).find("updater: outra instância viva — marker dela não conta como crash other_pid=" +
                                  std::to_string(first->pid())),
              std::string::npos);
    EXPECT_FALSE(fs::exists(data / "launch-fails.json"));
}

TEST_F(Startup, DocumentsFromTheCommandLineAreHandedOutOnce) {
    std::ofstream(root_ / "relatorio.DOCX") << "x";
    std::ofstream(root_ / "contas.xlsx") << "x";
    std::ofstream(root_ / "LEIAME") << "x";
    fs::create_directories(root_ / "pasta.pptx");
    auto app = start({(root_ / "relatorio.DOCX").string(), "--surface=sheets", (root_ / "contas.xlsx").string(),
                      (root_ / "falta.pptx").string(), (root_ / "pasta.pptx").string(), (root_ / "LEIAME").string()});
    ASSERT_TRUE(app->send(R"({"type":"invoke","id":1,"command":"take_pending_open_files"})"));
    auto first = app->out().next_of("reply");
    ASSERT_TRUE(first);
    Json expected = Json::array();
    for (auto [path, module] : {std::pair(root_ / "relatorio.DOCX", "docs"), std::pair(root_ / "contas.xlsx", "sheets"),
                                std::pair(root_ / "LEIAME", "welcome")}) {
        expected.push_back(Json::object({{"path", path.string()}, {"module", module}}));
    }
    EXPECT_EQ((*first)["ok"], expected);
    ASSERT_TRUE(app->send(R"({"type":"invoke","id":2,"command":"take_pending_open_files"})"));
    EXPECT_EQ(serde::to_json_text((*app->out().next_of("reply"))["ok"]), "[]");
    ASSERT_TRUE(app->send(R"({"type":"invoke","id":3,"command":"get_launch_surface"})"));
    EXPECT_EQ((*app->out().next_of("reply"))["ok"].get_string(), "sheets");
    EXPECT_EQ(quit(*app), 0);
    const std::string logs = all_logs(data_dir_);
    EXPECT_NE(logs.find("argv trouxe documento(s) — aguardando o webview count=3"), std::string::npos) << logs;
    EXPECT_EQ(occurrences(logs, "open-file pendente entregue ao webview count=3"), 1u);
}

TEST_F(Startup, NewDocumentOptionChoosesTheHomeWindowsPage) {
    struct Case {
        std::vector<std::string> args;
        std::string url;
    };
    const Case cases[] = {
        {{}, "index.html"},
        {{"--novo", "--surface=sheets"}, "index.html#doc=sheets"},
        {{"--novo", "--surface=mail"}, "index.html"},
        {{"--novo"}, "index.html#doc=docs"},  // the program is named lumaro
        {{"--NOVO", "--surface=slides"}, "index.html"},
    };
    for (const Case& c : cases) {
        AppProcess app(testing::lumaro_path(), c.args, env_);
        auto created = app.out().next_of("window");
        ASSERT_TRUE(created) << app.read_stderr();
        EXPECT_EQ((*created)["window"]["url"].get_string(), c.url) << ::testing::PrintToString(c.args);
        EXPECT_EQ((*created)["window"]["title"].get_string(), "Ondrel");
        EXPECT_EQ((*created)["window"]["label"].get_string(), "main");
        EXPECT_EQ(quit(app), 0);
    }
}

}  // namespace
}  // namespace ondrel::app
