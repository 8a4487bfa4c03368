// The connection of its own for one long operation: which connection the operation gets, the
// warning when its own cannot be opened, the shared lock left free meanwhile, and a poisoned lock.
#include "storage/short_lived_connection.hpp"

#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "storage/database.hpp"
#include "storage/tests/log_capture.hpp"

#include <fstream>
#include <future>
#include <stdexcept>

namespace ondrel::storage {
namespace {

using Outcome = std::expected<std::string, std::string>;

constexpr std::string_view kFallbackWarning = "não foi possível abrir a conexão de vida curta";

std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ShortLivedConnection : public ::testing::Test {
protected:
    ShortLivedConnection() : shared_(std::move(*open_database(dir_ / "shared"))) {
        testing::LogCapture::instance();  // logging on before the first warning
    }

    // Runs an operation that says which database file its connection reaches.
    Outcome which(const std::optional<std::filesystem::path>& folder) {
        return with_short_lived_connection(folder, &shared_, [](sqlite::Connection& c) -> Outcome {
            auto stmt = c.prepare("SELECT file FROM pragma_database_list WHERE name = 'main'");
            if (!stmt) return std::unexpected(std::string("sem consulta"));
            auto file = sqlite::first_row(*stmt, [](sqlite::Statement& s) { return s.text(0); });
            if (!file || !*file) return std::unexpected(std::string("sem arquivo"));
            return std::filesystem::path(**file).parent_path().filename().string();
        });
    }

    ondrel::testing::TempDir dir_;
    DbState shared_;
};

TEST_F(ShortLivedConnection, TheOperationRunsOnItsOwnConnectionOrFallsBackToTheSharedOne) {
    std::filesystem::create_directories(dir_ / "own");
    std::ofstream(dir_ / "um-arquivo") << "não é uma pasta";
    const struct {
        const char* name;
        std::optional<std::filesystem::path> folder;
        std::string reaches;
        std::size_t warnings;
    } cases[] = {
        {"a data folder", dir_ / "own", "own", 0},
        {"no data folder", std::nullopt, "shared", 0},
        {"a folder that cannot hold the database", dir_ / "um-arquivo", "shared", 1},
    };
    for (const auto& c : cases) {
        const std::size_t before = occurrences(testing::LogCapture::instance().text(), kFallbackWarning);
        EXPECT_EQ(which(c.folder), Outcome(c.reaches)) << c.name;
        EXPECT_EQ(occurrences(testing::LogCapture::instance().text(), kFallbackWarning) - before, c.warnings) << c.name;
    }
}

TEST_F(ShortLivedConnection, ItsOwnConnectionLeavesTheSharedLockFreeAndAFailureUnchanged) {
    std::filesystem::create_directories(dir_ / "own");
    const Outcome failed = with_short_lived_connection(dir_ / "own", &shared_, [&](sqlite::Connection&) -> Outcome {
        // Another command takes the shared lock while the long operation runs.
        auto other = std::async(std::launch::async, [&] { return shared_.lock().has_value(); });
        if (other.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "travado";
        return std::unexpected(std::string(other.get() ? "falhou depois" : "lock envenenado"));
    });
    EXPECT_EQ(failed, Outcome(std::unexpected(std::string("falhou depois"))));
    EXPECT_FALSE(shared_.is_poisoned());
}

TEST_F(ShortLivedConnection, APoisonedSharedLockKeepsTheOperationFromRunning) {
    try {
        auto guard = shared_.lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    bool ran = false;
    const Outcome outcome = with_short_lived_connection(std::nullopt, &shared_, [&](sqlite::Connection&) -> Outcome {
        ran = true;
        return "rodou";
    });
    EXPECT_EQ(outcome, Outcome(std::unexpected(std::string("lock DB: poisoned lock: another task failed inside"))));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace ondrel::storage
