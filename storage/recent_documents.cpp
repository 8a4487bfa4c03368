#include "storage/recent_documents.hpp"

#include "core/log/log.hpp"
#include "core/sync.hpp"
#include "storage/path_text.hpp"
#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

namespace {

OnceSlot<std::function<void(std::string_view)>>& hook_slot() {
    static OnceSlot<std::function<void(std::string_view)>> slot;
    return slot;
}

sqlite::Result<RecentDocument> read_recent_document(sqlite::Statement& s) {
    sqlite::RowReader r(s);
    RecentDocument doc{.documento_id = r.int64(),
                       .caminho = r.text(),
                       .tipo = r.text(),
                       .ultimo_acesso = r.text(),
                       .criado_em = r.text(),
                       .pinned = r.boolean()};
    return r.finish(std::move(doc));
}

}  // namespace

std::string_view stored_text(RecentDocumentKind kind) {
    switch (kind) {
    case RecentDocumentKind::Docx: return "docx";
    case RecentDocumentKind::Xlsx: return "xlsx";
    case RecentDocumentKind::Pptx: return "pptx";
    }
    return "docx";
}

std::optional<RecentDocumentKind> recent_document_kind(const std::filesystem::path& path) {
    const auto extension = lower_extension(path);
    if (!extension) return std::nullopt;
    if (*extension == "doc" || *extension == "docx" || *extension == "docm") return RecentDocumentKind::Docx;
    if (*extension == "xlsx" || *extension == "xltx" || *extension == "xlsm") return RecentDocumentKind::Xlsx;
    if (*extension == "pptx" || *extension == "potx") return RecentDocumentKind::Pptx;
    return std::nullopt;
}

StorageResult<std::int64_t> touch_recent_document(sqlite::Connection& connection,
                                                  const std::filesystem::path& path, RecentDocumentKind kind) {
    const std::string text = path_text(path);
    auto stmt = detail::prepare_bound(
        connection,
        "INSERT INTO documentos_recentes (caminho, tipo) VALUES (?1, ?2) "
        "ON CONFLICT(caminho) DO UPDATE SET ultimo_acesso = datetime('now') RETURNING documento_id",
        text, stored_text(kind));
    if (!stmt) return std::unexpected(stmt.error());
    auto id = sqlite::single_row(*stmt, [](sqlite::Statement& s) { return s.int64(0); });
    if (!id) return std::unexpected(StorageError::query(id.error()));
    // RETURNING hands the row over before the statement has finished: the write is only done
    // (and the hook may only hear of it) once the statement has run to its end.
    if (auto finished = stmt->run(); !finished) return std::unexpected(StorageError::query(finished.error()));
    if (const auto* hook = hook_slot().get(); hook != nullptr && *hook) (*hook)(text);
    return *id;
}

void register_recent_document(sqlite::Connection& connection, const std::filesystem::path& path,
                              RecentDocumentKind kind) {
    auto touched = touch_recent_document(connection, path, kind);
    if (touched) return;
    log::warn(kLogTarget, "falha ao registrar o documento nos recentes — a operação segue, o arquivo está íntegro",
              {{"error", touched.error().message()}, {"path", path_text(path)}});
}

StorageResult<std::vector<RecentDocument>> list_recent_documents(sqlite::Connection& connection, std::uint32_t limit) {
    return detail::query_rows(connection,
                              "SELECT documento_id, caminho, tipo, ultimo_acesso, criado_em, pinned "
                              "FROM documentos_recentes ORDER BY pinned DESC, ultimo_acesso DESC LIMIT ?1",
                              read_recent_document, limit);
}

StorageResult<void> remove_recent_document(sqlite::Connection& connection, const std::filesystem::path& path) {
    return detail::run(connection, "DELETE FROM documentos_recentes WHERE caminho = ?1", path_text(path));
}

StorageResult<std::uint64_t> clear_unpinned_recent_documents(sqlite::Connection& connection) {
    auto changed = detail::execute(connection, "DELETE FROM documentos_recentes WHERE pinned = 0");
    if (!changed) return std::unexpected(changed.error());
    return static_cast<std::uint64_t>(*changed);
}

StorageResult<void> pin_recent_document(sqlite::Connection& connection, std::int64_t documento_id) {
    return detail::run(connection, "UPDATE documentos_recentes SET pinned = 1 WHERE documento_id = ?1", documento_id);
}

StorageResult<void> unpin_recent_document(sqlite::Connection& connection, std::int64_t documento_id) {
    return detail::run(connection, "UPDATE documentos_recentes SET pinned = 0 WHERE documento_id = ?1", documento_id);
}

void set_recent_document_hook(std::function<void(std::string_view path)> hook) { hook_slot().set(std::move(hook)); }

}  // namespace ondrel::storage
