#include "storage/preserved_documents.hpp"

#include "storage/path_text.hpp"
#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

StorageResult<std::optional<PreservedDocumentRow>> get_preserved_document(sqlite::Connection& connection,
                                                                          const std::filesystem::path& path) {
    return detail::query_optional(
        connection, "SELECT path, sha256, entries_json, updated_at FROM preserved_documents WHERE path = ?1",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            PreservedDocumentRow row{.path = r.text(), .sha256 = r.text(), .entries_json = r.text(), .updated_at = r.text()};
            return r.finish(std::move(row));
        },
        path_text(path));
}

StorageResult<void> upsert_preserved_document(sqlite::Connection& connection, const std::filesystem::path& path,
                                              std::string_view sha256, std::string_view entries_json) {
    return detail::run(connection,
                       "INSERT INTO preserved_documents (path, sha256, entries_json, updated_at) "
                       "VALUES (?1, ?2, ?3, datetime('now')) ON CONFLICT(path) DO UPDATE SET "
                       "sha256 = excluded.sha256, entries_json = excluded.entries_json, updated_at = datetime('now')",
                       path_text(path), sha256, entries_json);
}

}  // namespace ondrel::storage
