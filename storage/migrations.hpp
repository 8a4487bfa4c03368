#pragma once
// The schema of the application database is the ordered set of SQL migrations kept in
// storage/migrations/ and compiled into the program. The runner applies, in ascending version
// order and each in its own transaction together with its history row, the migrations that the
// database has not seen, and refuses a database whose recorded history differs from the
// program's set (a changed script, or a version this program does not know) before applying
// anything. A released script is never edited: a schema change is a new migration.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::storage {

struct Migration {
    std::int64_t version;
    std::string_view name;      // "V1__init": the file name without ".sql"
    std::string_view sql;       // the script, line ends normalised to LF
    std::string_view checksum;  // SHA-256 of sql, lower-case hex
};

// The program's set, ascending by version (generated from storage/migrations/*.sql).
std::span<const Migration> migration_set();

// The runner's own table of applied migrations.
inline constexpr std::string_view kMigrationHistoryTable = "historico_de_migrations";

// Applies the pending migrations of `set` up to `target` (the latest when absent) and returns the
// versions it applied. The error text is the runner's, in Portuguese.
Result<std::vector<std::int64_t>, TextError> run_migrations(
    sqlite::Connection& connection, std::span<const Migration> set,
    std::optional<std::int64_t> target = std::nullopt);

// The program's set, as open_database runs it.
Result<std::vector<std::int64_t>, TextError> run_migrations(sqlite::Connection& connection);

}  // namespace ondrel::storage
