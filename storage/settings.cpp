#include "storage/settings.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

StorageResult<std::optional<std::string>> get_app_setting(sqlite::Connection& connection, std::string_view key) {
    return detail::query_optional(connection, "SELECT value FROM app_settings WHERE key = ?1", detail::read_text, key);
}

StorageResult<void> set_app_setting(sqlite::Connection& connection, std::string_view key, std::string_view value) {
    return detail::run(connection, kUpsertAppSettingSql, key, value);
}

StorageResult<void> delete_app_setting(sqlite::Connection& connection, std::string_view key) {
    return detail::run(connection, "DELETE FROM app_settings WHERE key = ?1", key);
}

StorageResult<std::unordered_map<std::string, std::string>> list_app_settings(sqlite::Connection& connection) {
    auto rows = detail::query_rows(connection, "SELECT key, value FROM app_settings", [](sqlite::Statement& s) {
        sqlite::RowReader r(s);
        std::pair<std::string, std::string> row{r.text(), r.text()};
        return r.finish(std::move(row));
    });
    if (!rows) return std::unexpected(rows.error());
    std::unordered_map<std::string, std::string> settings;
    for (auto& [key, value] : *rows) settings.insert_or_assign(std::move(key), std::move(value));
    return settings;
}

std::optional<std::string> get_app_setting_or_none(DbState* state, std::string_view key) {
    if (state == nullptr) return std::nullopt;
    auto connection = state->lock();
    if (!connection) return std::nullopt;
    auto value = get_app_setting(**connection, key);
    return value ? *value : std::nullopt;
}

void set_app_setting_if_possible(DbState* state, std::string_view key, std::string_view value) {
    if (state == nullptr) return;
    auto connection = state->lock();
    if (!connection) return;
    (void)set_app_setting(**connection, key, value);
}

}  // namespace ondrel::storage
