#include "core/log/filter.hpp"
#include "core/log/init.hpp"
#include "core/log/line_format.hpp"
#include "core/log/line_queue.hpp"
#include "core/log/logger.hpp"
#include "core/tests/child_process.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/time/format.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace ondrel::log {
namespace {

using testing::read_file;
using testing::TempDir;

Filter parsed(std::string_view text) {
    auto filter = Filter::parse(text);
    EXPECT_TRUE(filter.has_value()) << text;
    return filter ? *filter : Filter::default_filter();
}

TEST(LogFilter, MostSpecificDirectiveDecides) {
    struct Case {
        std::string_view filter;
        Level level;
        std::string_view target;
        bool enabled;
    };
    const Case cases[] = {
        {kDefaultFilter, Level::Debug, "ondrel_lib", false},
        {kDefaultFilter, Level::Info, "ondrel_lib", true},
        {kDefaultFilter, Level::Info, "refinery_core", false},
        {kDefaultFilter, Level::Info, "refinery_core::traits::sync", false},
        {kDefaultFilter, Level::Warn, "refinery_core", true},
        {kDefaultFilter, Level::Info, "refinery_core_extra", true},  // not below refinery_core
        {kDefaultFilter, Level::Debug, "ondrel::sheets::perf", false},
        {"warn,ondrel_sheets=debug,ondrel_sheets::reader=error", Level::Debug, "ondrel_sheets::writer", true},
        {"warn,ondrel_sheets=debug,ondrel_sheets::reader=error", Level::Warn, "ondrel_sheets::reader", false},
        {"warn,ondrel_sheets=debug,ondrel_sheets::reader=error", Level::Error, "ondrel_sheets::reader", true},
        {"warn,ondrel_sheets=debug,ondrel_sheets::reader=error", Level::Info, "ondrel_lib", false},
        {"ondrel_storage", Level::Trace, "ondrel_storage", true},
        {"ondrel_storage", Level::Error, "ondrel_lib", false},  // no directive matches
        {"info,ondrel_lib=off", Level::Error, "ondrel_lib", false},
        {" INFO , ondrel_lib = Debug ,", Level::Debug, "ondrel_lib::jump_list", true},
        {"ondrel_lib=error,ondrel_lib=trace", Level::Debug, "ondrel_lib", true},
        {"off", Level::Error, "ondrel_lib", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsed(c.filter).enabled(c.level, c.target), c.enabled)
            << c.filter << " / " << c.target << " / " << static_cast<int>(c.level);
    }
    EXPECT_EQ(parsed(kDefaultFilter).max_level(), Level::Info);
    EXPECT_EQ(parsed("warn,ondrel_sheets=debug").max_level(), Level::Debug);
}

TEST(LogFilter, MalformedDirectivesAreRefused) {
    struct Case {
        std::string_view filter;
        std::string_view message;
    };
    const Case cases[] = {
        {"ondrel_lib=verbose", "diretiva de log inválida: \"ondrel_lib=verbose\""},
        {"info,=debug", "diretiva de log inválida: \"=debug\""},
        {"ondrel lib=info", "diretiva de log inválida: \"ondrel lib=info\""},
        {"ondrel_lib[span]=info", "diretiva de log inválida: \"ondrel_lib[span]=info\""},
        {"ondrel_lib=info=debug", "diretiva de log inválida: \"ondrel_lib=info=debug\""},
        {"info,ondrel_lib=", "diretiva de log inválida: \"ondrel_lib=\""},
    };
    for (const Case& c : cases) {
        auto filter = Filter::parse(c.filter);
        ASSERT_FALSE(filter.has_value()) << c.filter;
        EXPECT_EQ(filter.error().message(), c.message);
    }
}

TEST(LogFilter, EnvironmentReplacesTheDefaultOnlyWhenEntirelyValid) {
    struct Case {
        const char* value;  // nullptr: unset
        bool debug_of_ondrel_lib;
        bool info_of_refinery;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {"debug", true, true},
        {"debug,ondrel_lib=nada", false, false},  // one malformed directive: default filter
        {"", false, false},
        {"  ", false, false},
        {"\xFF" "debug", false, false},
    };
    for (const Case& c : cases) {
        if (c.value == nullptr) {
            ::unsetenv(kFilterVariable);
        } else {
            ::setenv(kFilterVariable, c.value, 1);
        }
        const Filter filter = Filter::from_environment();
        EXPECT_EQ(filter.enabled(Level::Debug, "ondrel_lib"), c.debug_of_ondrel_lib) << c.value;
        EXPECT_EQ(filter.enabled(Level::Info, "refinery_core"), c.info_of_refinery) << c.value;
    }
    ::unsetenv(kFilterVariable);
}

const time::UtcTime kEvening = time::parse_rfc3339("2026-12-15T23:44:06.123456789Z").value();

std::string line(Level level, std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
    std::string out;
    append_line(out, kEvening, level, target, message, std::span(fields.begin(), fields.size()));
    return out;
}

TEST(LogLine, LayoutAlignsTheLevelInFiveColumns) {
    struct Case {
        Level level;
        std::string text;
    };
    const Case cases[] = {
        {Level::Info, "2026-12-15T23:44:06.123456Z  INFO ondrel_lib::jump_list: pronto\n"},
        {Level::Warn, "2026-12-15T23:44:06.123456Z  WARN ondrel_lib::jump_list: pronto\n"},
        {Level::Error, "2026-12-15T23:44:06.123456Z ERROR ondrel_lib::jump_list: pronto\n"},
        {Level::Debug, "2026-12-15T23:44:06.123456Z DEBUG ondrel_lib::jump_list: pronto\n"},
        {Level::Trace, "2026-12-15T23:44:06.123456Z TRACE ondrel_lib::jump_list: pronto\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.level, "ondrel_lib::jump_list", "pronto"), c.text);
}

TEST(LogLine, FieldsFollowTheMessageAndCannotForgeLines) {
    struct Case {
        std::string rendered;
        std::string expected_tail;
    };
    const std::string path = "/home/ana/Relatório final.xlsx";
    const Case cases[] = {
        {line(Level::Info, "t", "salvo", {{"bytes", 1024}, {"abas", std::uint8_t{3}}}),
         ": salvo bytes=1024 abas=3\n"},
        {line(Level::Info, "t", "salvo", {{"path", path}}),
         ": salvo path=\"/home/ana/Relatório final.xlsx\"\n"},
        {line(Level::Warn, "t", "falha", {{"error", "linha1\nFORJADA ERROR x: y"}}),
         ": falha error=\"linha1\\nFORJADA ERROR x: y\"\n"},
        {line(Level::Info, "t", "m", {{"a", "x\"y\\z"}, {"vazio", ""}, {"ctl", "\x01"}}),
         ": m a=\"x\\\"y\\\\z\" vazio=\"\" ctl=\"\\u{1}\"\n"},
        {line(Level::Info, "t", "m", {{"ok", true}, {"taxa", 0.1}, {"neg", -5}}),
         ": m ok=true taxa=0.1 neg=-5\n"},
        {line(Level::Info, "t", "", {{"n", 1}}), ": n=1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.rendered.ends_with(c.expected_tail)) << c.rendered;
        EXPECT_EQ(std::count(c.rendered.begin(), c.rendered.end(), '\n'), 1) << c.rendered;
    }
}

TEST(LineQueue, DropsNewLinesWhenFullAndKeepsOrder) {
    LineQueue queue(3);
    EXPECT_TRUE(queue.push("a"));
    EXPECT_TRUE(queue.push("b"));
    EXPECT_TRUE(queue.push("c"));
    EXPECT_FALSE(queue.push("d"));  // full: the new line is the one dropped
    std::string batch;
    EXPECT_EQ(queue.pop_all(batch), 3u);
    EXPECT_EQ(batch, "abc");
    for (const char* line : {"e", "f", "g"}) EXPECT_TRUE(queue.push(line));  // room again, all of it
    EXPECT_FALSE(queue.push("h"));
    queue.close();
    EXPECT_FALSE(queue.push("i"));
    EXPECT_EQ(queue.pop_all(batch), 3u);
    EXPECT_EQ(batch, "efg");
    EXPECT_EQ(queue.pop_all(batch), 0u);
    EXPECT_EQ(queue.accepted(), 6u);
}

class LoggerTest : public ::testing::Test {
protected:
    std::unique_ptr<Logger> start(Filter filter = Filter::default_filter()) {
        auto logger = Logger::start({dir.path(), std::move(filter), &clock});
        EXPECT_TRUE(logger.has_value());
        return logger ? std::move(*logger) : nullptr;
    }
    static void info(Logger& logger, std::string_view message) {
        logger.log(Level::Info, "ondrel_lib", message, {});
    }
    std::string file(std::string_view date) { return read_file(dir / ("ondrel.log." + std::string(date))); }

    TempDir dir;
    time::ManualClock clock{time::parse_rfc3339("2026-12-15T23:59:59Z").value()};
};

TEST_F(LoggerTest, DayChangesAtUtcMidnightWhateverTheLocalZone) {
    const char* old_tz = std::getenv("TZ");
    ::setenv("TZ", "BRT+3", 1);  // local time three hours behind UTC
    ::tzset();
    {
        auto logger = start();
        info(*logger, "antes da meia-noite");
        ASSERT_TRUE(logger->flush(std::chrono::seconds(5)));
        clock.set(time::parse_rfc3339("2026-12-16T00:00:01Z").value());
        info(*logger, "depois da meia-noite");
    }
    if (old_tz) ::setenv("TZ", old_tz, 1); else ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(file("2026-12-15"), "2026-12-15T23:59:59.000000Z  INFO ondrel_lib: antes da meia-noite\n");
    EXPECT_EQ(file("2026-12-16"), "2026-12-16T00:00:01.000000Z  INFO ondrel_lib: depois da meia-noite\n");
}

TEST_F(LoggerTest, SecondRunOnTheSameDayAppends) {
    start().reset();  // opening alone creates today's file, empty
    EXPECT_EQ(file("2026-12-15"), "");
    { info(*start(), "primeira execução"); }
    { info(*start(), "segunda execução"); }
    const std::string content = file("2026-12-15");
    EXPECT_NE(content.find("primeira execução\n"), std::string::npos);
    EXPECT_TRUE(content.ends_with("segunda execução\n"));
    EXPECT_EQ(testing::file_names(dir.path()), std::set<std::string>{"ondrel.log.2026-12-15"});
}

TEST_F(LoggerTest, FilteredEventsStayOutOfTheFile) {
    {
        auto logger = start();
        logger->log(Level::Debug, "ondrel_lib", "depuração", {});
        logger->log(Level::Info, "refinery_core::traits", "migração aplicada", {});
        logger->log(Level::Warn, "refinery_core::traits", "migração lenta", {});
    }
    EXPECT_EQ(file("2026-12-15"), "2026-12-15T23:59:59.000000Z  WARN refinery_core::traits: migração lenta\n");
}

TEST_F(LoggerTest, ShutdownWritesEverythingQueued) {
    {
        auto logger = start();
        for (int i = 0; i < 5000; ++i) info(*logger, "linha " + std::to_string(i));
    }
    const std::string content = file("2026-12-15");
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 5000);
    EXPECT_TRUE(content.ends_with("linha 4999\n"));
}

TEST_F(LoggerTest, LinesFromManyThreadsArriveWholeAndInQueueOrderPerThread) {
    {
        auto logger = start();
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 1000; ++i) {
                    logger->log(Level::Info, "ondrel_lib", "evento", {{"thread", t}, {"i", i}});
                }
            });
        }
    }
    std::istringstream lines(file("2026-12-15"));
    std::vector<int> next(8, 0);
    int total = 0;
    for (std::string text; std::getline(lines, text); ++total) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "2026-12-15T23:59:59.000000Z  INFO ondrel_lib: evento thread=%d i=%d", &t, &i), 2) << text;
        ASSERT_EQ(i, next[t]++) << text;
    }
    EXPECT_EQ(total, 8000);
}

TEST_F(LoggerTest, UnwritableLinesAreLostAndTheWriterGoesOn) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    std::filesystem::create_symlink("/dev/full", dir / "ondrel.log.2026-12-15");  // disk full
    {
        auto logger = start();
        info(*logger, "perdida");
        ASSERT_TRUE(logger->flush(std::chrono::seconds(5)));
        clock.set(time::parse_rfc3339("2026-12-16T08:00:00Z").value());
        info(*logger, "gravada");
    }
    EXPECT_EQ(file("2026-12-16"), "2026-12-16T08:00:00.000000Z  INFO ondrel_lib: gravada\n");
}

TEST_F(LoggerTest, FailedDayChangeKeepsTheCurrentFileAndSaysSoOnStandardError) {
    std::filesystem::create_directory(dir / "ondrel.log.2026-12-16");  // cannot be opened as a file
    ::testing::internal::CaptureStderr();
    {
        auto logger = start();
        info(*logger, "antes");
        ASSERT_TRUE(logger->flush(std::chrono::seconds(5)));
        clock.set(time::parse_rfc3339("2026-12-16T00:00:01Z").value());
        info(*logger, "depois");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ondrel.log.2026-12-16"), std::string::npos) << err;
    const std::string content = file("2026-12-15");
    EXPECT_NE(content.find(": antes\n"), std::string::npos);
    EXPECT_TRUE(content.ends_with("2026-12-16T00:00:01.000000Z  INFO ondrel_lib: depois\n")) << content;
}

TEST(InitLogging, FolderThatIsAFileIsRefusedWithPathAndCause) {
    TempDir dir;
    const auto blocker = dir / "logs";
    testing::write_file(blocker, "não é pasta");
    for (const auto& target : {blocker, blocker / "sub"}) {
        auto guard = init_logging(target);
        ASSERT_FALSE(guard.has_value());
        const std::string message = guard.error().message();
        EXPECT_TRUE(message.starts_with("falha ao criar diretório de logs " + target.string() + ": "))
            << message;
        EXPECT_GT(message.size(), ("falha ao criar diretório de logs " + target.string() + ": ").size());
    }
}

TEST(InitLogging, SecondSetUpIsRefusedAndTheFirstKeepsWriting) {
    TempDir dir;
    testing::run_in_child([&]() -> std::string {
        auto guard = init_logging(dir / "logs");
        if (!guard) return "primeira inicialização falhou: " + guard.error().message();
        info("ondrel_lib", "primeira");
        debug("ondrel_lib", "filtrada");
        auto again = init_logging(dir / "outra");
        if (again) return "segunda inicialização aceita";
        if (!again.error().message().starts_with("o registro de logs do processo já foi inicializado: ")) {
            return "texto inesperado: " + again.error().message();
        }
        info("ondrel_lib", "depois da recusa");
        if (!flush(std::chrono::seconds(5))) return "flush expirou";
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "logs")) {
            all += read_file(entry.path());
        }
        if (all.find("ondrel_lib: primeira\n") == std::string::npos ||
            all.find("ondrel_lib: depois da recusa\n") == std::string::npos ||
            all.find("filtrada") != std::string::npos) {
            return "conteúdo inesperado: " + all;
        }
        return "";
    });
}

}  // namespace
}  // namespace ondrel::log
