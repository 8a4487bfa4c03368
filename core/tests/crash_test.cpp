#include "core/crash/crash_file.hpp"
#include "core/crash/panic.hpp"
#include "core/log/init.hpp"
#include "core/tests/child_process.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/time/format.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

namespace ondrel::crash {
namespace {

using testing::file_names;
using testing::read_file;
using testing::TempDir;

const time::UtcTime kFault = time::parse_rfc3339("2026-12-15T23:44:06.700Z").value();

TEST(CrashFile, NamedByTheUtcSecondWithTheFixedLayout) {
    TempDir dir;
    auto written = write_crash_log(dir.path(), kFault, "core/x.cpp:3:7:\nboom", "  0: main\n");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, dir / "crash-2026-12-15_23-44-06.log");
    EXPECT_EQ(read_file(*written), "\nPanic at: core/x.cpp:3:7:\nboom\nBacktrace:\n  0: main\n\n");
}

TEST(CrashFile, SameSecondCrashesKeepSeparateFiles) {
    TempDir dir;
    ASSERT_TRUE(write_crash_log(dir.path(), kFault, "primeira", "").has_value());
    ASSERT_TRUE(write_crash_log(dir.path(), kFault, "segunda", "").has_value());
    ASSERT_TRUE(write_crash_log(dir.path(), kFault, "terceira", "").has_value());
    EXPECT_EQ(file_names(dir.path()),
              (std::set<std::string>{"crash-2026-12-15_23-44-06.log",
                                     "crash-2026-12-15_23-44-06-1.log",
                                     "crash-2026-12-15_23-44-06-2.log"}));
    EXPECT_EQ(read_file(dir / "crash-2026-12-15_23-44-06.log"),
              "\nPanic at: primeira\nBacktrace:\n\n");
    EXPECT_EQ(read_file(dir / "crash-2026-12-15_23-44-06-1.log"),
              "\nPanic at: segunda\nBacktrace:\n\n");
}

TEST(CrashFile, MissingFolderIsRecreatedAndAnImpossibleOneWritesNothing) {
    TempDir dir;
    const auto deleted = dir / "dados" / "logs";
    EXPECT_TRUE(write_crash_log(deleted, kFault, "x", "").has_value());
    EXPECT_TRUE(std::filesystem::exists(deleted / "crash-2026-12-15_23-44-06.log"));

    testing::write_file(dir / "arquivo", "");
    EXPECT_FALSE(write_crash_log(dir / "arquivo" / "logs", kFault, "x", "").has_value());
    EXPECT_EQ(file_names(dir.path()), (std::set<std::string>{"arquivo", "dados"}));
}

TEST(CatchPanic, PassesValuesThroughAndDescribesEscapingExceptionsBeforeTheHook) {
    EXPECT_EQ(catch_panic([] { return 42; }).value(), 42);
    EXPECT_TRUE(catch_panic([] {}).has_value());

    ::testing::internal::CaptureStderr();
    const int line = __LINE__ + 1;
    auto failed = catch_panic([]() -> int { throw std::out_of_range("índice 9 fora do intervalo"); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "índice 9 fora do intervalo");
    const std::string location = "core/tests/crash_test.cpp:" + std::to_string(line) + ":";
    EXPECT_TRUE(failed.error().description().starts_with(location)) << failed.error().description();
    EXPECT_TRUE(failed.error().description().ends_with(":\níndice 9 fora do intervalo"));
    // No hook yet: the report goes to standard error.
    EXPECT_EQ(err, "thread panicked at " + failed.error().description() + "\n");
}

TEST(CatchPanic, OwnPanicsCarryTheirLocationAndForeignTypesTheirName) {
    ::testing::internal::CaptureStderr();
    const int line = __LINE__ + 1;
    auto own = catch_panic([] { ondrel::panic("invariante quebrada"); });
    auto odd = catch_panic([] { throw 42; });
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(own.has_value());
    EXPECT_EQ(own.error().message(), "invariante quebrada");
    EXPECT_TRUE(own.error().description().starts_with("core/tests/crash_test.cpp:" +
                                                      std::to_string(line) + ":"));
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(odd.error().message(), "exceção de tipo int");
}

// In a child: logging and the hook are process-wide and can be set up only once.
TEST(CrashHook, BoundaryWritesTheCrashFileAndThePanicLine) {
    TempDir dir;
    testing::run_in_child([&]() -> std::string {
        auto guard = log::init_logging(dir.path());
        if (!guard) return guard.error().message();
        install_crash_hook(dir.path());
        auto failed = catch_panic([] { ondrel::panic("falha dentro da tarefa"); });
        if (failed) return "a falha não voltou como Panic";
        if (!log::flush(std::chrono::seconds(5))) return "flush expirou";

        std::string crash, log_text;
        for (const auto& name : file_names(dir.path())) {
            (name.starts_with("crash-") ? crash : log_text) += read_file(dir / name);
        }
        const std::string& description = failed.error().description();
        if (!crash.starts_with("\nPanic at: " + description + "\nBacktrace:\n")) return "arquivo: " + crash;
        // The backtrace starts where the panic was raised, not in the boundary.
        if (crash.find("CrashHook_BoundaryWritesTheCrashFileAndThePanicLine") == std::string::npos) {
            return "backtrace sem o teste: " + crash;
        }
        if (log_text.find(" ERROR ondrel_lib: PANIC: " + description + "\n") == std::string::npos) {
            return "log: " + log_text;
        }
        return "";
    });
}

TEST(CrashHook, CrashFileIsWrittenEvenWhenErrorsAreFilteredOut) {
    TempDir dir;
    testing::run_in_child([&]() -> std::string {
        ::setenv("ONDREL_LOG", "off", 1);
        auto guard = log::init_logging(dir.path());
        if (!guard) return guard.error().message();
        install_crash_hook(dir.path());
        (void)catch_panic([] { throw std::runtime_error("sem log"); });
        log::flush(std::chrono::seconds(5));
        for (const auto& name : file_names(dir.path())) {
            const std::string content = read_file(dir / name);
            if (name.starts_with("ondrel.log.") && !content.empty()) return "log escrito: " + content;
            if (name.starts_with("crash-") && content.find(":\nsem log\n") == std::string::npos) {
                return "arquivo: " + content;
            }
        }
        return file_names(dir.path()).size() == 2 ? "" : "faltou o arquivo de crash";
    });
}

std::string crash_files(const TempDir& dir) {
    std::string all;
    for (const auto& name : file_names(dir.path())) {
        if (name.starts_with("crash-")) all += "[" + name + "]" + read_file(dir / name);
    }
    return all;
}

std::string log_files(const TempDir& dir) {
    std::string all;
    for (const auto& name : file_names(dir.path())) {
        if (name.starts_with("ondrel.log.")) all += read_file(dir / name);
    }
    return all;
}

void set_up_process_hooks(const TempDir& dir) {
    static std::optional<log::LogGuard> guard;
    auto started = log::init_logging(dir.path());
    if (started) guard.emplace(std::move(*started));
    install_crash_hook(dir.path());
}

// The fault comes at once, while the symbols may still be read in the background: the handler
// must still name the frames. Not inlined, so that it is one of them.
[[gnu::noinline]] void fault_right_after_the_hook(const TempDir& dir) {
    set_up_process_hooks(dir);
    std::raise(SIGSEGV);
    std::_Exit(3);  // not reached; keeps this frame on the stack while the signal is handled
}

TEST(CrashHook, FatalSignalLeavesACrashFileAndALogLineThenEndsTheProcess) {
    TempDir dir;
    EXPECT_EXIT(fault_right_after_the_hook(dir), ::testing::KilledBySignal(SIGSEGV), "");
    const std::string crash = crash_files(dir);
    EXPECT_NE(crash.find("\nPanic at: sinal fatal SIGSEGV"), std::string::npos) << crash;
    EXPECT_NE(crash.find("\nBacktrace:\n  0: "), std::string::npos) << crash;
    EXPECT_NE(crash.find("fault_right_after_the_hook"), std::string::npos) << crash;
    EXPECT_NE(log_files(dir).find(" ERROR ondrel_lib: PANIC: sinal fatal SIGSEGV"), std::string::npos);
}

TEST(CrashHook, ExceptionEscapingAThreadIsRecordedOnceBeforeTheProcessEnds) {
    TempDir dir;
    EXPECT_EXIT(
        {
            set_up_process_hooks(dir);
            std::thread([] { throw std::runtime_error("escapou da thread"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string crash = crash_files(dir);
    // One file: the abort that ends the process is not recorded as a second crash.
    EXPECT_EQ(file_names(dir.path()).size(), 2u) << crash;
    EXPECT_NE(crash.find("\nPanic at: std::terminate:\nescapou da thread\nBacktrace:\n"), std::string::npos) << crash;
    EXPECT_NE(log_files(dir).find("PANIC: std::terminate:\nescapou da thread\n"), std::string::npos);
}

// Never returns: each call keeps a frame alive until the stack runs out.
[[gnu::noinline]] int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= 0) return recurse(depth + 1) + frame[0];
    return frame[0];
}

TEST(CrashHook, StackOverflowOnAWorkerThreadIsStillRecorded) {
    TempDir dir;
    EXPECT_EXIT(
        {
            set_up_process_hooks(dir);
            std::thread([] {
                install_alternate_stack();
                recurse(0);
            }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(crash_files(dir).find("\nPanic at: sinal fatal SIGSEGV no endereço 0x"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::crash
