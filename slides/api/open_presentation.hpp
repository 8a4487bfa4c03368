#pragma once
// Opening a presentation file for editing: the extension check, the file read under the shared
// size and encryption checks, the package read, the pictures moved into the image cache under the
// file's path (the returned model refers to them by id only) and the recent-documents entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/fs/file_robustness.hpp"
#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::slides::api {

// The largest presentation file opened, as for inserted media.
inline constexpr std::uint64_t max_pptx_file_bytes = std::uint64_t{500} * 1024 * 1024;

struct LoadedPptx {
    Presentation presentation;
    std::size_t image_count = 0;
};

// UnsupportedExtension for a path that is neither .pptx nor .potx: "docx" or "xlsx" for the
// other editors' files, else the extension as written.
std::optional<SlidesError> unsupported_pptx_extension(const std::filesystem::path& path);

// The whole file, read in blocks.
Result<std::string, fs::FileRobustnessError> read_whole_file(const std::filesystem::path& path);

// Robustness (unreadable, too large, encrypted) or Parse; the images go to the cache only on success.
Result<LoadedPptx, SlidesError> load_pptx_file(const std::filesystem::path& path);

// .pptx and .potx open; any other extension is refused before the file is touched. A failure to
// record the recent document is logged and does not fail the open.
Result<Presentation, SlidesError> open_pptx(const std::filesystem::path& path, storage::sqlite::Connection& database);

}  // namespace ondrel::slides::api
