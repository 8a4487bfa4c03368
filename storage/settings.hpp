#pragma once
// The settings store: rows of app_settings, a text value under a dotted key. The store never
// interprets a value (most are JSON texts the front end writes); each reader applies its own
// parsing and default. The write time comes from SQLite's clock at the moment of the write.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage/db_state.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

// The upsert, for the callers that run it directly on a connection they already hold.
inline constexpr std::string_view kUpsertAppSettingSql =
    "INSERT INTO app_settings (key, value, updated_at) VALUES (?1, ?2, CAST(strftime('%s', 'now') AS INTEGER)) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";

StorageResult<std::optional<std::string>> get_app_setting(sqlite::Connection& connection, std::string_view key);
StorageResult<void> set_app_setting(sqlite::Connection& connection, std::string_view key, std::string_view value);
// Deleting an absent key is no error.
StorageResult<void> delete_app_setting(sqlite::Connection& connection, std::string_view key);
StorageResult<std::unordered_map<std::string, std::string>> list_app_settings(sqlite::Connection& connection);

// For back-end code that reaches the shared connection outside a command (the updater loop): a
// missing state, a poisoned lock or a failed read all mean "no value", and a failed write is
// dropped. The lock is held for the one statement.
std::optional<std::string> get_app_setting_or_none(DbState* state, std::string_view key);
void set_app_setting_if_possible(DbState* state, std::string_view key, std::string_view value);

}  // namespace ondrel::storage
