#pragma once
// Crash-recovery copies of open documents: files in the "autosave" folder of the data folder. The
// file name is the only index (there is no table or manifest):
//
//     <base>.autosave-<document>.<timestamp_ms>.<ext>
//
// <base> is the stem of the document's file name ("untitled" without a usable one), <document>
// 16 lower-case hexadecimal digits that tell documents with the same base apart (see
// document_tag), <timestamp_ms> the time of writing in milliseconds since the Unix epoch and <ext>
// the document's extension (or the module's default, or the one the caller imposes). Names of the
// older form "<base>.autosave.<timestamp_ms>.<ext>", without the document part, are still listed
// and deleted; they are no longer pruned, since nothing says which document wrote them.
//
// Each save keeps the three newest copies of its own document and deletes the older ones. Copies
// are written through a temporary file and a rename, so that a copy in the folder is always
// complete: a crash during a save leaves the earlier copies and at worst a stray temporary file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.hpp"

namespace ondrel::app::autosave {

inline constexpr std::size_t kKeptCopies = 3;
inline constexpr std::string_view kUntitled = "untitled";

// "docx" for "docs", "xlsx" for "sheets", "pptx" for "slides", "bin" for anything else (exact).
std::string_view default_extension(std::string_view module);

// The module an extension belongs to, in ASCII lower case: docx gives "docs"; xlsx and csv give
// "sheets"; pptx gives "slides"; anything else "unknown".
std::string_view autosave_module_name(std::string_view extension);

// What tells one document's copies from another's when their bases agree: the document's path
// when it has one (blank paths count as none), else the calling window's label and the module
// (an untitled document lives in one window). 16 lower-case hexadecimal digits.
std::string document_tag(std::string_view module, std::optional<std::string_view> document_path,
                         std::string_view window_label);

struct AutosaveName {
    std::string base;
    std::optional<std::string> document;  // none for names of the older form
    std::uint64_t timestamp_ms = 0;
    std::string extension;
    bool operator==(const AutosaveName&) const = default;
};

// Splits a file name into its parts, or none when it is not an autosave name.
std::optional<AutosaveName> parse_autosave_file_name(std::string_view name);

// The file name for a copy. The base is cut (at a character boundary) when the whole name would
// pass the file system's 255-byte limit.
std::string autosave_file_name(std::string_view module, std::optional<std::string_view> document_path,
                               std::string_view tag, std::uint64_t timestamp_ms,
                               std::optional<std::string_view> extension_override);

// Creates the folder (and its parents) and writes the bytes under the name through a temporary
// file and a rename. The error is the text shown after "autosave write falhou: ".
Result<std::filesystem::path, std::string> write_autosave_file(const std::filesystem::path& folder,
                                                              std::string_view file_name,
                                                              std::span<const unsigned char> bytes);

// Deletes the oldest copies of one document until `keep` remain; returns how many it deleted.
// A missing folder deletes nothing; a folder that cannot be read is the error.
Result<std::size_t, std::error_code> prune_autosaves(const std::filesystem::path& folder, std::string_view base,
                                                     std::string_view document, std::size_t keep);

struct AutosaveEntry {
    std::string path;  // the folder joined with the name, as text
    std::string original_basename;
    std::uint64_t timestamp_ms = 0;
    std::string module;
    std::string extension;
    std::uint64_t size_bytes = 0;
    bool operator==(const AutosaveEntry&) const = default;
};

// Every autosave file of the folder, newest first (equal times keep the folder's order). A
// missing folder gives none; a folder that cannot be read is the error.
Result<std::vector<AutosaveEntry>, std::error_code> list_autosave_files(const std::filesystem::path& folder);

// One save: name, write, then prune that document's copies to kKeptCopies. A failed prune is
// logged and does not fail the save. The error is the whole message.
Result<std::filesystem::path, std::string> save_autosave(const std::filesystem::path& folder, std::string_view module,
                                                         std::optional<std::string_view> document_path,
                                                         std::string_view window_label, std::uint64_t timestamp_ms,
                                                         std::span<const unsigned char> bytes,
                                                         std::optional<std::string_view> extension_override);

// Milliseconds since the Unix epoch, UTC; a clock before 1970 counts as 0.
std::uint64_t now_ms();

}  // namespace ondrel::app::autosave
