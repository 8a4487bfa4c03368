#pragma once
// Recent documents: the files the user opened or saved most recently, pinned ones always first
// (table documentos_recentes). The editors register every file they open or save; the
// recent-documents commands list, pin, unpin, remove and clear entries.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

enum class RecentDocumentKind { Docx, Xlsx, Pptx };

// The text stored in `tipo`: "docx", "xlsx" or "pptx".
std::string_view stored_text(RecentDocumentKind kind);

struct RecentDocument {
    std::int64_t documento_id = 0;
    std::string caminho;
    std::string tipo;  // as stored, not parsed
    std::string ultimo_acesso;
    std::string criado_em;
    bool pinned = false;

    bool operator==(const RecentDocument&) const = default;
};

// The kind by the file's extension: doc, docx, docm; xlsx, xltx, xlsm; pptx, potx (any case).
std::optional<RecentDocumentKind> recent_document_kind(const std::filesystem::path& path);

// Inserts the entry, or moves the existing one's last access to now (keeping its id, kind,
// creation time and pin); then tells the recent-document hook. Returns the entry's id.
StorageResult<std::int64_t> touch_recent_document(sqlite::Connection& connection,
                                                  const std::filesystem::path& path, RecentDocumentKind kind);
// touch_recent_document for the open and save paths: a failure is logged and swallowed, so it
// never fails the open or save that asked for it.
void register_recent_document(sqlite::Connection& connection, const std::filesystem::path& path,
                              RecentDocumentKind kind);
// At most `limit` entries: pinned first, each group newest first.
StorageResult<std::vector<RecentDocument>> list_recent_documents(sqlite::Connection& connection, std::uint32_t limit);
StorageResult<void> remove_recent_document(sqlite::Connection& connection, const std::filesystem::path& path);
// Returns the number of entries deleted; pinned entries stay.
StorageResult<std::uint64_t> clear_unpinned_recent_documents(sqlite::Connection& connection);
StorageResult<void> pin_recent_document(sqlite::Connection& connection, std::int64_t documento_id);
StorageResult<void> unpin_recent_document(sqlite::Connection& connection, std::int64_t documento_id);

// Fills the process-wide hook that touch_recent_document calls with the path's text after each
// successful touch (the shell hands it to the system's jump list). Only the first call counts.
void set_recent_document_hook(std::function<void(std::string_view path)> hook);

}  // namespace ondrel::storage
