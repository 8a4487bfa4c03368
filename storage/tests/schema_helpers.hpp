#pragma once
// Reading a database's schema back in tests: its objects, a table's columns, its migration history.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/migrations.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::storage::testing {

// (type, name) of every table, index, trigger and view, without SQLite's own objects and the
// shadow tables of the full-text indexes.
inline std::set<std::pair<std::string, std::string>> schema_objects(sqlite::Connection& db) {
    auto stmt = db.prepare(
        "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
        "AND name NOT GLOB '*_fts_*' AND name NOT GLOB 'search_mensagens_*'");
    EXPECT_TRUE(stmt.has_value());
    std::set<std::pair<std::string, std::string>> objects;
    while (*stmt->step()) objects.emplace(*stmt->text(0), *stmt->text(1));
    return objects;
}

inline std::string columns_of(sqlite::Connection& db, const std::string& table) {
    auto stmt = db.prepare("SELECT group_concat(name, ',') FROM pragma_table_info(?1)");
    EXPECT_TRUE(stmt->bind_all(table));
    EXPECT_TRUE(*stmt->step());
    auto text = stmt->optional_text(0);
    return text && *text ? **text : std::string();
}

inline std::vector<std::int64_t> recorded_versions(sqlite::Connection& db) {
    auto stmt = db.prepare("SELECT version FROM " + std::string(kMigrationHistoryTable) + " ORDER BY version");
    EXPECT_TRUE(stmt.has_value());
    std::vector<std::int64_t> versions;
    while (*stmt->step()) versions.push_back(*stmt->int64(0));
    return versions;
}

inline std::int64_t count_rows(sqlite::Connection& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    EXPECT_TRUE(stmt.has_value()) << sql << ": " << stmt.error().message();
    if (!stmt || !*stmt->step()) {
        ADD_FAILURE() << sql << " returned no row";
        return -1;
    }
    return *stmt->int64(0);
}

}  // namespace ondrel::storage::testing

namespace ondrel::storage::testing {

// An in-memory database with the whole schema, as open_database leaves it.
inline sqlite::Connection migrated_database() {
    auto db = sqlite::Connection::open_in_memory();
    EXPECT_TRUE(db.has_value());
    EXPECT_TRUE(db->execute_batch("PRAGMA foreign_keys = ON"));
    auto applied = run_migrations(*db);
    EXPECT_TRUE(applied.has_value()) << applied.error().message();
    return std::move(*db);
}

}  // namespace ondrel::storage::testing
