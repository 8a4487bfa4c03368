#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "src/atualizacao/marcadores.hpp"
#include "src/document_module.hpp"
#include "src/file_open.hpp"
#include "src/launch_surface.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;

TEST(LaunchSurface, OptionThenProgramPathThenExecutableThenMail) {
    struct Case {
        ArgList args;
        std::optional<std::string_view> exe;
        std::string_view expected;
    };
    const Case cases[] = {
        {{"/opt/ondrel/ondrel"}, "ondrel", "mail"},
        {{"ondrel", "--surface=slides"}, "lumaro", "slides"},
        {{"ondrel", "--surface=SHEETS", "--surface=docs"}, std::nullopt, "docs"},
        {{"ondrel", "--surface=planilha"}, std::nullopt, "mail"},
        {{"ondrel", "--surface", "sheets"}, std::nullopt, "mail"},
        {{"C:\\Apps\\Tabrix.EXE"}, std::nullopt, "sheets"},
        {{"/usr/bin/sornel"}, std::nullopt, "slides"},
        {{"minha-mail.exe"}, std::nullopt, "mail"},
        {{"lumaro.exe.exe"}, std::nullopt, "docs"},
        {{"ondrel"}, "tabrix", "sheets"},
        {{".exe"}, std::nullopt, "mail"},
        {{"ondrel", "--surface=docs "}, std::nullopt, "mail"},
        {{}, std::nullopt, "mail"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launch_surface_name(launch_surface_from_args(c.args, c.exe)), c.expected)
            << ::testing::PrintToString(c.args);
    }
}

TEST(DocumentModule, ByExtensionOfTheLastComponent) {
    struct Case {
        std::string_view path, module;
    };
    const Case cases[] = {
        {"a.DOCX", "docs"},         {"relatorio.sqlite3", "sheets"}, {"x/y/deck.potx", "slides"},
        {"C:\\d\\t.Md", "docs"},    {"notes.xyz", "welcome"},      {"LEIAME", "welcome"},
        {".docx", "welcome"},       {"a.", "welcome"},             {"dir.xlsx/", "sheets"},
        {"..", "welcome"},          {"", "welcome"},               {"arquivo.tar.db", "sheets"},
    };
    for (const Case& c : cases) EXPECT_EQ(document_module_name(module_for_path(c.path)), c.module) << c.path;
    EXPECT_EQ(supported_extensions().size(), 20u);
}

TEST(PendingOpenFiles, CollectsExistingFilesOnceInOrder) {
    fs::path dir = fs::temp_directory_path() / ("ondrel-argv-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "pasta.docx");
    std::ofstream(dir / "a.DOCX") << "x";
    std::ofstream(dir / ".docx") << "x";
    std::ofstream(dir / "LEIAME") << "x";
    fs::create_symlink(dir / "a.DOCX", dir / "link.xlsx");
    const std::string a = (dir / "a.DOCX").string();
    ArgList args = {"lumaro",      "-p",           a, (dir / "b.xlsx").string(), (dir / "pasta.docx").string(),
                    (dir / ".docx").string(), "", (dir / "LEIAME").string(), (dir / "link.xlsx").string(), "--novo"};
    PendingOpenFiles pending(collect_pending_open_files(args));
    EXPECT_EQ(pending.count(), 4u);
    EXPECT_EQ(pending.take(), (std::vector<PendingOpenFile>{{a, "docs"},
                                                            {(dir / ".docx").string(), "welcome"},
                                                            {(dir / "LEIAME").string(), "welcome"},
                                                            {(dir / "link.xlsx").string(), "sheets"}}));
    EXPECT_TRUE(pending.take().empty());
    EXPECT_EQ(pending.count(), 0u);
    fs::remove_all(dir);
}

TEST(PendingOpenFiles, RelativePathStaysAsGiven) {
    fs::path dir = fs::temp_directory_path() / ("ondrel-rel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "relatorio.sqlite3") << "x";
    fs::path old = fs::current_path();
    fs::current_path(dir);
    auto file = pending_file_from_arg("relatorio.sqlite3");
    fs::current_path(old);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, (PendingOpenFile{"relatorio.sqlite3", "sheets"}));
    fs::remove_all(dir);
}

using namespace atualizacao;

TEST(BootDecision, FromMarkersAndCounter) {
    const std::string v = "0.14.0";
    auto alive = [](std::initializer_list<uint32_t> pids) {
        std::vector<uint32_t> live(pids);
        return AliveTest([live](uint32_t pid) { return std::find(live.begin(), live.end(), pid) != live.end(); });
    };
    struct Case {
        const char* name;
        std::vector<LaunchMarker> others;
        LaunchFails fails;
        AliveTest alive;
        BootDecision expected;
    };
    const Case cases[] = {
        {"no markers", {}, {}, alive({}), boot::FreshBoot{}},
        {"first crash", {{v, 10, 1}}, {}, alive({}), boot::CrashedSilently{1}},
        {"second crash", {{v, 10, 1}}, {v, 1}, alive({}), boot::CrashedSilently{2}},
        {"third crash", {{v, 10, 1}}, {v, 2}, alive({}), boot::TriggerRollback{v}},
        {"counter saturates", {{v, 10, 1}}, {v, 0xffffffffu}, alive({}), boot::TriggerRollback{v}},
        {"other alive", {{v, 10, 1}, {v, 11, 1}}, {v, 2}, alive({11}), boot::OtherInstanceAlive{11}},
        {"counter of another version", {{v, 10, 1}}, {"0.13.0", 2}, alive({10}), boot::VersionChanged{}},
        {"markers of another version", {{"0.13.0", 10, 1}}, {}, alive({}), boot::VersionChanged{}},
        {"first marker of this version wins", {{"0.13.0", 9, 1}, {v, 10, 1}}, {v, 1}, alive({}),
         boot::CrashedSilently{2}},
    };
    for (const Case& c : cases) EXPECT_EQ(decidir_boot(v, c.others, c.fails, c.alive), c.expected) << c.name;
}

TEST(BootDecision, LivenessNeedsOurOwnExecutable) {
    EXPECT_TRUE(processo_vivo(static_cast<uint32_t>(::getpid())));
    EXPECT_FALSE(processo_vivo(0));
    EXPECT_FALSE(processo_vivo(0x7ffffffe));  // no such process

    // A running process of another program under a reused id is not a live launch of ours.
    pid_t other = ::fork();
    if (other == 0) {
        ::execl("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(other, 0);
    for (int i = 0; i < 200 && fs::read_symlink("/proc/" + std::to_string(other) + "/exe").filename() != "sleep"; ++i) {
        ::usleep(5000);
    }
    EXPECT_FALSE(processo_vivo(static_cast<uint32_t>(other)));
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);

    // A process of our own executable that has ended (a zombie until reaped) is not alive either.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::usleep(50000);
    EXPECT_FALSE(processo_vivo(static_cast<uint32_t>(child)));
    ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace ondrel::app

#include "src/lib.hpp"

namespace ondrel::app {
namespace {

TEST(BrowserArguments, HeapLimitIsAddedOnceUnlessAJsFlagIsThere) {
    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {std::nullopt, "--js-flags=--max-old-space-size=4096"},
        {"  --disable-gpu \t", "--disable-gpu --js-flags=--max-old-space-size=4096"},
        {"--js-flags=--expose-gc", "--js-flags=--expose-gc"},
        {"--a --js-flags=--x --b", "--a --js-flags=--x --b"},
        {" \u00a0 ", "--js-flags=--max-old-space-size=4096"},
        {std::string("\xff\xfe"), "--js-flags=--max-old-space-size=4096"},
    };
    for (const Case& c : cases) {
        if (c.before) {
            ::setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", c.before->c_str(), 1);
        } else {
            ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
        }
        prepare_browser_arguments();
        const char* now = std::getenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(std::string(now), c.after) << c.before.value_or("(unset)");
    }
    ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
}

}  // namespace
}  // namespace ondrel::app

#include <thread>

#include "src/launch_bookkeeping.hpp"

namespace ondrel::app {
namespace {

TEST(StableUptime, ClearsTheCounterOnlyWhenTheClockAgreesTheDelayPassed) {
    fs::path dir = fs::temp_directory_path() / ("ondrel-uptime-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    for (auto sub : {"a", "b"}) ASSERT_TRUE(atualizacao::gravar_launch_fails(dir / sub, {"0.14.0", 2}));
    const uint64_t now = unix_seconds_now();
    // "a": the marker was written now; "b": the clock was set back, the marker seems to come from
    // the future, so the delay did not really pass.
    std::thread a([&] { vigiar_uptime_estavel(dir / "a", now, std::chrono::seconds(1)); });
    std::thread b([&] { vigiar_uptime_estavel(dir / "b", now + 3600, std::chrono::seconds(1)); });
    a.join();
    b.join();
    EXPECT_EQ(atualizacao::ler_launch_fails(dir / "a"), (atualizacao::LaunchFails{}));
    EXPECT_EQ(atualizacao::ler_launch_fails(dir / "b"), (atualizacao::LaunchFails{"0.14.0", 2}));
    fs::remove_all(dir);
}

TEST(LaunchMarkerFiles, UnreadableOrInvalidFilesAreSkipped) {
    fs::path dir = fs::temp_directory_path() / ("ondrel-marcadores-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "launch-9.marker");  // a folder of a marker's name
    ASSERT_TRUE(atualizacao::gravar_launch_marker(dir, {"0.14.0", 12, 100}));
    std::ofstream(dir / "launch-13.marker") << "{\"version\":\"0.14.0\",\"pid\":-1,\"timestamp_secs\":1}";
    std::ofstream(dir / "launch-14.marker") << "não é json";
    std::ofstream(dir / "launch-x.marker") << "{\"version\":\"0.14.0\",\"pid\":15,\"timestamp_secs\":1}";
    std::ofstream(dir / "launch.marker") << "{\"version\":\"0.13.0\",\"pid\":16,\"timestamp_secs\":2}";
    std::ofstream(dir / "launch-fails.json") << "{\"version\":\"0.14.0\",\"count\":4294967296}";
    auto markers = atualizacao::ler_launch_markers(dir);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].marker, (atualizacao::LaunchMarker{"0.14.0", 12, 100}));
    EXPECT_EQ(markers[1].marker, (atualizacao::LaunchMarker{"0.13.0", 16, 2}));
    EXPECT_EQ(atualizacao::ler_launch_fails(dir), (atualizacao::LaunchFails{})) << "a count beyond 32 bits is invalid";
    // Dead markers go (the older single file too); the own one and the live ones stay.
    EXPECT_EQ(atualizacao::limpar_markers_mortos(dir, 99, [](uint32_t pid) { return pid == 12; }), 1u);
    EXPECT_TRUE(fs::exists(dir / "launch-12.marker"));
    EXPECT_FALSE(fs::exists(dir / "launch.marker"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::app
