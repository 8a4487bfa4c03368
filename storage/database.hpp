#pragma once
// The application database: the one SQLite file db.sqlite in the data folder. open_database
// turns a data folder into a ready connection: folder created, pragmas applied, the file in
// write-ahead logging where the file system allows it, and the schema brought up to date while
// holding the cross-process lock on migrations.lock, so that only one process migrates at a time
// and every later opener finds the work done.
#include <chrono>
#include <filesystem>
#include <string_view>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

inline constexpr std::string_view kDatabaseFileName = "db.sqlite";
inline constexpr std::string_view kMigrationsLockFileName = "migrations.lock";
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};
// Connections of long operations (saves, version snapshots) wait longer for a writer.
inline constexpr std::chrono::milliseconds kLongBusyTimeout{30000};

StorageResult<sqlite::Connection> open_database(const std::filesystem::path& data_dir);

// Moves everything of the write-ahead log into the database file and empties the log, so that a
// clean exit leaves one self-contained file (a copy or backup of db.sqlite alone is then whole).
// Another process still reading leaves part of the log behind; that is not an error.
StorageResult<void> checkpoint_database(sqlite::Connection& connection);

namespace detail {

// The waits of open_database; tests shorten them to keep lock scenarios fast.
struct OpenTimings {
    std::chrono::milliseconds wal_deadline{3000};
    std::chrono::milliseconds migrations_lock_timeout{30000};
};

StorageResult<sqlite::Connection> open_database(const std::filesystem::path& data_dir, const OpenTimings& timings);

enum class JournalOutcome {
    AlreadyWal,  // the file was in WAL mode: nothing run
    Wal,         // switched to WAL
    Refused,     // SQLite answered another mode (a file system without shared memory)
    StillBusy,   // another connection kept the file locked past the deadline
};

// Step of open_database that moves the file to WAL mode, retrying while the file is busy.
StorageResult<JournalOutcome> switch_to_wal(sqlite::Connection& connection, std::chrono::milliseconds deadline);

}  // namespace detail

}  // namespace ondrel::storage
