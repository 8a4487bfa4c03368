#pragma once
// The shape of every query function of the storage layer: prepare one fixed SQL text, bind the
// arguments to ?1, ?2 ..., step, map the rows; any SQLite failure becomes StorageError::query.
// Included by the storage sources only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage::detail {

template <class... Args>
StorageResult<sqlite::Statement> prepare_bound(sqlite::Connection& connection, std::string_view sql,
                                               const Args&... args) {
    auto stmt = connection.prepare(sql);
    if (!stmt) return std::unexpected(StorageError::query(stmt.error()));
    if (auto bound = stmt->bind_all(args...); !bound) return std::unexpected(StorageError::query(bound.error()));
    return std::move(*stmt);
}

// Runs one statement and returns the number of rows it changed.
template <class... Args>
StorageResult<std::int64_t> execute(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
    return query_result(connection.execute(sql, args...));
}

// Runs one statement whose count of changed rows does not matter.
template <class... Args>
StorageResult<void> run(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
    auto changed = execute(connection, sql, args...);
    if (!changed) return std::unexpected(changed.error());
    return {};
}

template <class F, class... Args>
auto query_rows(sqlite::Connection& connection, std::string_view sql, F&& map, const Args&... args)
    -> StorageResult<std::vector<typename std::invoke_result_t<F, sqlite::Statement&>::value_type>> {
    auto stmt = prepare_bound(connection, sql, args...);
    if (!stmt) return std::unexpected(stmt.error());
    return query_result(sqlite::collect_rows(*stmt, std::forward<F>(map)));
}

template <class F, class... Args>
auto query_optional(sqlite::Connection& connection, std::string_view sql, F&& map, const Args&... args)
    -> StorageResult<std::optional<typename std::invoke_result_t<F, sqlite::Statement&>::value_type>> {
    auto stmt = prepare_bound(connection, sql, args...);
    if (!stmt) return std::unexpected(stmt.error());
    return query_result(sqlite::first_row(*stmt, std::forward<F>(map)));
}

// The first row; none is the no-rows error ("Query returned no rows").
template <class F, class... Args>
auto query_single(sqlite::Connection& connection, std::string_view sql, F&& map, const Args&... args)
    -> StorageResult<typename std::invoke_result_t<F, sqlite::Statement&>::value_type> {
    auto stmt = prepare_bound(connection, sql, args...);
    if (!stmt) return std::unexpected(stmt.error());
    return query_result(sqlite::single_row(*stmt, std::forward<F>(map)));
}

// Runs an UPDATE that must change a row: none changed is the no-rows error.
template <class... Args>
StorageResult<void> update_existing(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
    auto changed = execute(connection, sql, args...);
    if (!changed) return std::unexpected(changed.error());
    if (*changed == 0) return std::unexpected(StorageError::query(sqlite::Error::no_rows()));
    return {};
}

// Runs a statement on one row (a delete, a cancel, a soft delete): true when a row changed.
template <class... Args>
StorageResult<bool> changes_a_row(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
    auto changed = execute(connection, sql, args...);
    if (!changed) return std::unexpected(changed.error());
    return *changed > 0;
}

// Runs an INSERT and returns the id SQLite gave the new row.
template <class... Args>
StorageResult<std::int64_t> insert_returning_id(sqlite::Connection& connection, std::string_view sql,
                                                const Args&... args) {
    auto inserted = run(connection, sql, args...);
    if (!inserted) return std::unexpected(inserted.error());
    return connection.last_insert_rowid();
}

inline auto read_text = [](sqlite::Statement& s) { return s.text(0); };
inline auto read_int64 = [](sqlite::Statement& s) { return s.int64(0); };
inline auto read_uint32 = [](sqlite::Statement& s) { return s.uint32(0); };

}  // namespace ondrel::storage::detail
