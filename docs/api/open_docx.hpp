#pragma once
// Opening a word-processor file from disk. open_docx decides by extension what it may open and
// refuses spreadsheets, presentations and anything else with a clear error; a package goes to
// open_docx_core, which parses it, caches its pictures and keeps what the model cannot hold (the
// preserved entries) in the process caches and, per path and file hash, in the application
// database, so that an unchanged file is not walked again on its next open.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/errors.hpp"
#include "docs/model/document.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::docs::api {

inline constexpr std::uint64_t kOpenSizeLimit = 524'288'000;
// Preserved entries above this total stay in memory only: a database row of that size would
// slow every later open more than extracting them again.
inline constexpr std::uint64_t kPreservedRowLimit = std::uint64_t{256} << 20;

Result<Document, DocsError> open_docx(const std::filesystem::path& path, storage::sqlite::Connection* db);
Result<Document, DocsError> open_docx_core(const std::filesystem::path& path, std::string_view bytes,
                                           storage::sqlite::Connection* db);
// A template package opened as a new document under `key`: its main part's type becomes the
// document type, then the open core runs without the database.
Result<Document, DocsError> open_template_package(const std::filesystem::path& key, std::string_view package);

// A .dotx or .dotm file opened as a new document: its package becomes a document package and
// goes through the open core, without the database and without joining the recent documents.
Result<Document, DocsError> open_docx_template(const std::filesystem::path& path);

// The text after the last "." of the file name, as written; empty without one or when the only
// "." starts the name.
std::string file_extension(const std::filesystem::path& path);

// One JSON object, entry name to its bytes in standard Base64.
std::string encode_preserved_entries(const caches::PreservedEntries& entries);
// A member that is not valid Base64 is left out and named in the log; anything but an object
// of strings is an error.
Result<caches::PreservedEntries, std::string> decode_preserved_entries(std::string_view json);

// The stored entries of a path this process opened, only while the stored row is the one of
// the file as it was opened: a row written for another file at that path is never merged into
// this document.
std::optional<caches::PreservedEntries> load_preserved_from_db(storage::sqlite::Connection* db,
                                                               std::optional<std::string_view> path);

// The SHA-256 of the file as opened under this key in this process, if any.
std::optional<std::string> opened_file_hash(std::string_view key);

}  // namespace ondrel::docs::api
