#include "storage/database.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <thread>
#include <system_error>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "storage/migrations.hpp"

namespace ondrel::storage {

namespace {

sqlite::Result<std::string> query_journal_mode(sqlite::Connection& connection, std::string_view sql) {
    auto stmt = connection.prepare(sql);
    if (!stmt) return std::unexpected(stmt.error());
    return sqlite::single_row(*stmt, [](sqlite::Statement& s) { return s.text(0); });
}

// SQLite creates a new file readable by everyone (less the umask), and its -wal and -shm files
// copy the database's mode. Creating the empty file first makes all of them private; an empty
// file is a new database to SQLite. An existing file is left as it is.
void create_private_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

StorageResult<void> apply_pragma(sqlite::Connection& connection, std::string_view sql, std::string name) {
    if (auto done = connection.execute_batch(sql); !done) {
        return std::unexpected(StorageError::pragma(std::move(name), done.error()));
    }
    return {};
}

StorageResult<void> configure(sqlite::Connection& connection, std::chrono::milliseconds wal_deadline) {
    if (auto ok = apply_pragma(connection, fmt::format("PRAGMA busy_timeout={};", kBusyTimeout.count()), "busy_timeout");
        !ok) {
        return ok;
    }
    if (auto ok = apply_pragma(connection, "PRAGMA foreign_keys = ON;", "foreign_keys"); !ok) return ok;
    if (auto mode = detail::switch_to_wal(connection, wal_deadline); !mode) return std::unexpected(mode.error());
    return apply_pragma(connection, "PRAGMA synchronous=NORMAL;", "synchronous");
}

// Holds the write lock of migrations.lock for as long as it lives. The file never holds a table:
// the lock is the open BEGIN IMMEDIATE, which ends when the connection closes without commit,
// also when the process dies, so no stale lock survives.
StorageResult<sqlite::Connection> take_migrations_lock(const std::filesystem::path& data_dir,
                                                      std::chrono::milliseconds timeout) {
    const auto path = data_dir / kMigrationsLockFileName;
    create_private_file(path);
    auto lock = sqlite::Connection::open(path);
    if (!lock) return std::unexpected(StorageError::open(path.string(), lock.error()));
    if (auto set = lock->set_busy_timeout(timeout); !set) return std::unexpected(StorageError::query(set.error()));
    if (auto begun = lock->execute_batch("BEGIN IMMEDIATE"); !begun) {
        return std::unexpected(StorageError::query(begun.error()));
    }
    return std::move(*lock);
}

void log_wal_refused(std::string_view mode) {
    log::warn(kLogTarget, "PRAGMA journal_mode=WAL recusado pelo SQLite (FS de rede?); seguindo com o modo devolvido",
              {{"modo", mode}});
}

void log_wal_still_busy(std::chrono::milliseconds deadline) {
    if (!log::enabled(log::Level::Warn, kLogTarget)) return;
    log::warn(kLogTarget, fmt::format("PRAGMA journal_mode=WAL segue ocupado depois de {} ms — abrindo no modo que o "
                                      "arquivo já tem; quem detém o lock converte (BUG-523)",
                                      deadline.count()));
}

}  // namespace

StorageResult<void> checkpoint_database(sqlite::Connection& connection) {
    return apply_pragma(connection, "PRAGMA wal_checkpoint(TRUNCATE);", "wal_checkpoint(TRUNCATE)");
}

namespace detail {

StorageResult<JournalOutcome> switch_to_wal(sqlite::Connection& connection, std::chrono::milliseconds deadline) {
    // A failed read counts as "not WAL": the switch below reports the real problem.
    if (auto current = query_journal_mode(connection, "PRAGMA journal_mode"); current && text::equals_ignoring_ascii_case(*current, "wal")) {
        return JournalOutcome::AlreadyWal;
    }

    // The switch needs the file's exclusive lock. The retry loop below is the wait, bounded by
    // the deadline, so SQLite's own busy handler is off meanwhile; otherwise each attempt would
    // sit in it for the whole busy timeout and the deadline would stretch to that.
    (void)connection.set_busy_timeout(std::chrono::milliseconds(0));
    const auto until = std::chrono::steady_clock::now() + deadline;
    StorageResult<JournalOutcome> outcome = JournalOutcome::Wal;
    for (;;) {
        auto mode = query_journal_mode(connection, "PRAGMA journal_mode=WAL");
        if (mode) {
            if (!text::equals_ignoring_ascii_case(*mode, "wal")) {
                log_wal_refused(*mode);
                outcome = JournalOutcome::Refused;
            }
            break;
        }
        if (!mode.error().is_busy_or_locked()) {
            outcome = std::unexpected(StorageError::pragma("journal_mode=WAL", mode.error()));
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            log_wal_still_busy(deadline);
            outcome = JournalOutcome::StillBusy;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    (void)connection.set_busy_timeout(kBusyTimeout);
    return outcome;
}

StorageResult<sqlite::Connection> open_database(const std::filesystem::path& data_dir, const OpenTimings& timings) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return std::unexpected(StorageError::create_data_dir(data_dir.string(), ec.message()));

    const auto db_path = data_dir / kDatabaseFileName;
    create_private_file(db_path);
    auto connection = sqlite::Connection::open(db_path);
    if (!connection) return std::unexpected(StorageError::open(db_path.string(), connection.error()));
    if (auto configured = configure(*connection, timings.wal_deadline); !configured) {
        return std::unexpected(configured.error());
    }

    auto lock = take_migrations_lock(data_dir, timings.migrations_lock_timeout);
    if (!lock) return std::unexpected(lock.error());
    auto migrated = run_migrations(*connection);
    // Closing the lock connection with its transaction open releases the lock, whatever the
    // runner's outcome.
    { auto released = std::move(*lock); }
    if (!migrated) return std::unexpected(StorageError::migrations(migrated.error().message()));
    return std::move(*connection);
}

}  // namespace detail

StorageResult<sqlite::Connection> open_database(const std::filesystem::path& data_dir) {
    return detail::open_database(data_dir, detail::OpenTimings{});
}

}  // namespace ondrel::storage
