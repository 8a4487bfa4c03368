#include "storage/quick_parts.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

StorageResult<std::vector<QuickPartRow>> list_quick_parts(sqlite::Connection& connection) {
    return detail::query_rows(
        connection, "SELECT id, name, snippet_text, updated_at FROM quick_parts ORDER BY name COLLATE NOCASE",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            QuickPartRow row{.id = r.int64(), .name = r.text(), .snippet_text = r.text(), .updated_at = r.text()};
            return r.finish(std::move(row));
        });
}

StorageResult<std::int64_t> save_quick_part(sqlite::Connection& connection, const QuickPartRow& row) {
    if (row.id > 0) {
        auto updated = detail::run(connection, "UPDATE quick_parts SET name=?1, snippet_text=?2, updated_at=?3 WHERE id=?4",
                                   row.name, row.snippet_text, row.updated_at, row.id);
        if (!updated) return std::unexpected(updated.error());
        return row.id;
    }
    auto stored = detail::run(connection,
                              "INSERT INTO quick_parts (name, snippet_text, updated_at) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(name) DO UPDATE SET snippet_text=excluded.snippet_text, "
                              "updated_at=excluded.updated_at",
                              row.name, row.snippet_text, row.updated_at);
    if (!stored) return std::unexpected(stored.error());
    return detail::query_single(connection, "SELECT id FROM quick_parts WHERE name = ?1", detail::read_int64, row.name);
}

StorageResult<bool> delete_quick_part(sqlite::Connection& connection, std::int64_t id) {
    return detail::changes_a_row(connection, "DELETE FROM quick_parts WHERE id = ?1", id);
}

}  // namespace ondrel::storage
