#pragma once
// The word processor's preservation cache: the parts of a .docx package that the document model
// cannot hold, extracted at open and merged back at save, kept per file path so that they survive
// a restart. The row is stale when the file's SHA-256 no longer matches; the caller decides.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct PreservedDocumentRow {
    std::string path;
    std::string sha256;
    std::string entries_json;  // part name -> Base64 bytes; stored unread
    std::string updated_at;

    bool operator==(const PreservedDocumentRow&) const = default;
};

StorageResult<std::optional<PreservedDocumentRow>> get_preserved_document(sqlite::Connection& connection,
                                                                          const std::filesystem::path& path);
StorageResult<void> upsert_preserved_document(sqlite::Connection& connection, const std::filesystem::path& path,
                                              std::string_view sha256, std::string_view entries_json);

}  // namespace ondrel::storage
