#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "storage/database.hpp"
#include "storage/tests/log_capture.hpp"
#include "storage/tests/schema_helpers.hpp"
#include "core/tests/temp_dir.hpp"

namespace ondrel::storage {
namespace {

using namespace std::chrono_literals;
using testing::count_rows;
using testing::recorded_versions;
using testing::schema_objects;
using ondrel::testing::read_file;
using ondrel::testing::TempDir;

std::string journal_mode(sqlite::Connection& db) {
    auto stmt = db.prepare("PRAGMA journal_mode");
    EXPECT_TRUE(*stmt->step());
    return *stmt->text(0);
}

// A connection of the test itself holding migrations.lock as another process would.
sqlite::Connection hold_migrations_lock(const std::filesystem::path& data_dir) {
    auto lock = sqlite::Connection::open(data_dir / kMigrationsLockFileName);
    EXPECT_TRUE(lock.has_value());
    EXPECT_TRUE(lock->execute_batch("BEGIN IMMEDIATE"));
    return std::move(*lock);
}

TEST(OpenDatabase, CreatesTheFolderAndAMigratedWalDatabase) {
    TempDir tmp;
    const auto data_dir = tmp / "a" / "b" / "dados";
    auto db = open_database(data_dir);
    ASSERT_TRUE(db.has_value()) << db.error().message();
    EXPECT_TRUE(std::filesystem::is_regular_file(data_dir / "db.sqlite"));
    EXPECT_TRUE(std::filesystem::is_regular_file(data_dir / "migrations.lock"));
    EXPECT_EQ(journal_mode(*db), "wal");
    EXPECT_EQ(recorded_versions(*db).size(), 33u);
    EXPECT_EQ(count_rows(*db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count_rows(*db, "PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(count_rows(*db, "PRAGMA synchronous"), 1) << "NORMAL";
    auto lock_file = sqlite::Connection::open(data_dir / "migrations.lock");
    EXPECT_EQ(count_rows(*lock_file, "SELECT count(*) FROM sqlite_master"), 0) << "the lock file never holds a table";
}

TEST(OpenDatabase, ReopeningAnUpToDateDatabaseChangesNothing) {
    TempDir tmp;
    std::string schema_before;
    std::string history_before;
    auto snapshot = [](sqlite::Connection& db, const char* sql) {
        auto stmt = db.prepare(sql);
        EXPECT_TRUE(*stmt->step());
        return *stmt->text(0);
    };
    constexpr const char* kSchema = "SELECT group_concat(sql, ';') FROM sqlite_master";
    constexpr const char* kHistory = "SELECT group_concat(version || applied_on || checksum) FROM historico_de_migrations";
    {
        auto db = open_database(tmp.path());
        ASSERT_TRUE(db.has_value());
        ASSERT_TRUE(db->execute("INSERT INTO app_settings VALUES ('k', 'v', 1)"));
        schema_before = snapshot(*db, kSchema);
        history_before = snapshot(*db, kHistory);
    }
    auto db = open_database(tmp.path());
    ASSERT_TRUE(db.has_value()) << db.error().message();
    EXPECT_EQ(snapshot(*db, kSchema), schema_before);
    EXPECT_EQ(snapshot(*db, kHistory), history_before);
    EXPECT_EQ(count_rows(*db, "SELECT count(*) FROM app_settings"), 1);
}

TEST(OpenDatabase, OlderDatabaseMigratesForwardKeepingItsRows) {
    TempDir tmp;
    {
        auto raw = sqlite::Connection::open(tmp / "db.sqlite");
        ASSERT_TRUE(raw.has_value());
        ASSERT_TRUE(run_migrations(*raw, migration_set(), 20).has_value());
        ASSERT_TRUE(raw->execute_batch(
            "INSERT INTO documentos_recentes (caminho, tipo) VALUES ('/d/a.xlsx', 'xlsx');"
            "INSERT INTO tasks (title, created_at, updated_at) VALUES ('tarefa', 't', 't');"));
    }
    auto db = open_database(tmp.path());
    ASSERT_TRUE(db.has_value()) << db.error().message();
    EXPECT_EQ(recorded_versions(*db).size(), 33u);
    EXPECT_EQ(count_rows(*db, "SELECT count(*) FROM documentos_recentes WHERE caminho = '/d/a.xlsx' AND pinned = 0"), 1);
    EXPECT_EQ(count_rows(*db, "SELECT count(*) FROM tasks WHERE status = 'notStarted' AND percent_complete = 0"), 1);
}

TEST(OpenDatabase, RefusesANewerDatabaseWithoutTouchingIt) {
    TempDir tmp;
    {
        auto raw = sqlite::Connection::open(tmp / "db.sqlite");
        ASSERT_TRUE(run_migrations(*raw, migration_set(), 30).has_value());
        ASSERT_TRUE(raw->execute_batch(
            "INSERT INTO historico_de_migrations VALUES (34, 'V34__futuro', '2030-01-01T00:00:00Z', 'abc')"));
    }
    auto db = open_database(tmp.path());
    ASSERT_FALSE(db.has_value());
    EXPECT_EQ(db.error().kind(), StorageError::Kind::Migrations);
    EXPECT_TRUE(db.error().message().starts_with("falha ao rodar migrations: a migration 34 (V34__futuro)"))
        << db.error().message();

    auto raw = sqlite::Connection::open(tmp / "db.sqlite");
    EXPECT_EQ(recorded_versions(*raw).size(), 31u) << "V31 and V32 were not applied";
    EXPECT_FALSE(schema_objects(*raw).contains({"table", "mail_drafts"}));
    // The lock was released although the runner failed.
    auto lock = hold_migrations_lock(tmp.path());
}

// The bad inputs of opening: each fails with its own kind and text, and leaves what was there.
TEST(OpenDatabase, BadFoldersAndFilesFailWithTheirOwnText) {
    TempDir tmp;
    {
        std::ofstream(tmp / "arquivo") << "not a folder";
        auto db = open_database(tmp / "arquivo" / "dados");
        ASSERT_FALSE(db.has_value());
        EXPECT_EQ(db.error().kind(), StorageError::Kind::CreateDataDir);
        EXPECT_EQ(db.error().message(),
                  "falha ao criar diretório de dados " + (tmp / "arquivo" / "dados").string() + ": Not a directory");
    }
    {
        const auto dir = tmp / "lixo";
        std::filesystem::create_directories(dir);
        const std::string garbage(8192, 'x');
        std::ofstream(dir / "db.sqlite", std::ios::binary) << garbage;
        auto db = open_database(dir);
        ASSERT_FALSE(db.has_value());
        EXPECT_EQ(db.error().kind(), StorageError::Kind::Pragma);
        EXPECT_EQ(db.error().message(), "falha ao aplicar PRAGMA journal_mode=WAL: file is not a database");
        EXPECT_EQ(read_file(dir / "db.sqlite"), garbage) << "the foreign file is left as it was";
    }
    {
        const auto dir = tmp / "pasta";
        std::filesystem::create_directories(dir / "db.sqlite");
        auto db = open_database(dir);
        ASSERT_FALSE(db.has_value());
        EXPECT_EQ(db.error().kind(), StorageError::Kind::Open);
        EXPECT_EQ(db.error().message(), "falha ao abrir conexão SQLite em " + (dir / "db.sqlite").string() +
                                            ": unable to open database file");
    }
}

// As root every folder is writable, so the check drops to an unprivileged user in a child.
TEST(OpenDatabase, ReadOnlyFolderFailsToOpen) {
    TempDir tmp;
    const auto dir = tmp / "somente-leitura";
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(tmp.path(), std::filesystem::perms::all);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        auto db = open_database(dir);
        const std::string text = db ? std::string("aberto") : db.error().message();
        (void)!write(pipe_fds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(text, "falha ao abrir conexão SQLite em " + (dir / "db.sqlite").string() + ": unable to open database file");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(OpenDatabase, MigrationsLockHeldTooLongFailsWithAQueryError) {
    TempDir tmp;
    auto lock = hold_migrations_lock(tmp.path());
    const auto started = std::chrono::steady_clock::now();
    auto db = detail::open_database(tmp.path(), {.wal_deadline = 3000ms, .migrations_lock_timeout = 200ms});
    ASSERT_FALSE(db.has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_EQ(db.error().kind(), StorageError::Kind::Query);
    EXPECT_EQ(db.error().message(), "erro de consulta SQL: database is locked");
    auto raw = sqlite::Connection::open(tmp / "db.sqlite");
    EXPECT_EQ(count_rows(*raw, "SELECT count(*) FROM sqlite_master"), 0) << "no migration ran without the lock";
}

// Opening waits at the migrations lock while another opener holds it, then finds nothing to do.
TEST(OpenDatabase, SecondOpenerWaitsForTheMigrationsLock) {
    TempDir tmp;
    auto lock = hold_migrations_lock(tmp.path());
    std::jthread release([&] {
        std::this_thread::sleep_for(300ms);
        auto released = std::move(lock);
    });
    const auto started = std::chrono::steady_clock::now();
    auto db = open_database(tmp.path());
    ASSERT_TRUE(db.has_value()) << db.error().message();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

// Several processes open the same new database at once: every one succeeds and the migrations
// are applied exactly once.
TEST(OpenDatabase, ProcessesOpeningANewDatabaseTogetherAllSucceed) {
    TempDir tmp;
    const auto data_dir = tmp / "compartilhada";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            char byte;
            (void)!read(go[0], &byte, 1);  // all start when the parent closes the pipe
            auto db = open_database(data_dir);
            _exit(db ? 0 : 1);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    auto db = open_database(data_dir);
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(recorded_versions(*db).size(), 33u);
}

TEST(OpenDatabase, WalSwitchSkipsAFileAlreadyInWal) {
    TempDir tmp;
    ASSERT_TRUE(open_database(tmp.path()).has_value());
    auto raw = sqlite::Connection::open(tmp / "db.sqlite");
    auto outcome = detail::switch_to_wal(*raw, 3000ms);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, detail::JournalOutcome::AlreadyWal);
}

TEST(OpenDatabase, WalSwitchGoesOnInTheModeSqliteAnswers) {
    auto& log = testing::LogCapture::instance();
    auto memory = sqlite::Connection::open_in_memory();
    auto outcome = detail::switch_to_wal(*memory, 3000ms);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, detail::JournalOutcome::Refused);
    EXPECT_EQ(journal_mode(*memory), "memory");
    EXPECT_NE(log.text().find(" WARN ondrel_storage: PRAGMA journal_mode=WAL recusado pelo SQLite (FS de rede?); "
                              "seguindo com o modo devolvido modo=memory\n"),
              std::string::npos)
        << log.text();
}

// Another connection keeps the file locked during the switch: after the deadline the open goes on
// in the file's current mode.
TEST(OpenDatabase, BusyFileStaysInItsModeAfterTheDeadline) {
    auto& log = testing::LogCapture::instance();
    TempDir tmp;
    {
        auto db = open_database(tmp.path());
        ASSERT_TRUE(db.has_value());
        ASSERT_TRUE(db->execute_batch("PRAGMA journal_mode=DELETE"));
        ASSERT_EQ(journal_mode(*db), "delete");
    }
    auto writer = sqlite::Connection::open(tmp / "db.sqlite");
    ASSERT_TRUE(writer->execute_batch("BEGIN IMMEDIATE; INSERT INTO app_settings VALUES ('k', 'v', 1);"));
    const auto started = std::chrono::steady_clock::now();
    auto db = detail::open_database(tmp.path(), {.wal_deadline = 300ms, .migrations_lock_timeout = 30000ms});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(db.has_value()) << db.error().message();
    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, 3000ms) << "the deadline bounds the wait, not the busy timeout";
    EXPECT_EQ(journal_mode(*db), "delete");
    ASSERT_TRUE(writer->execute_batch("COMMIT"));
    EXPECT_NE(log.text().find(" WARN ondrel_storage: PRAGMA journal_mode=WAL segue ocupado depois de 300 ms — abrindo "
                              "no modo que o arquivo já tem; quem detém o lock converte (BUG-523)\n"),
              std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace ondrel::storage
