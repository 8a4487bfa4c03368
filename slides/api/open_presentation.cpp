#include "slides/api/open_presentation.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "core/fs/file_robustness.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "slides/image_cache.hpp"
#include "slides/reader/package_reader.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::slides::api {
namespace {

SlidesError robustness(fs::FileRobustnessError error) { return SlidesError(SlidesError::Robustness{std::move(error)}); }

// The extension as written after the last "." of the last component; empty for a leading-dot
// name, for "..", for no dot and for an extension that is not UTF-8.
std::string written_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name == "..") return {};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = name.substr(dot + 1);
    if (!ondrel::text::is_valid_utf8(extension)) return {};
    return extension;
}

}  // namespace

Result<std::string, fs::FileRobustnessError> read_whole_file(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return fs::io_failure(errno, path);
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file.get()) != 0) return fs::io_failure(errno != 0 ? errno : EIO, path);
    return bytes;
}

Result<LoadedPptx, SlidesError> load_pptx_file(const std::filesystem::path& path) {
    auto size = fs::check_file_size_limit(path, max_pptx_file_bytes);
    if (!size) return std::unexpected(robustness(std::move(size.error())));
    auto encrypted = fs::is_encrypted_ooxml(path);
    if (!encrypted) return std::unexpected(robustness(std::move(encrypted.error())));
    if (*encrypted) return std::unexpected(robustness(fs::FileRobustnessError::Encrypted{}));
    auto bytes = read_whole_file(path);
    if (!bytes) return std::unexpected(robustness(std::move(bytes.error())));
    // The reader shares the bytes instead of copying them; they go when the read ends.
    auto read = read_pptx(std::make_shared<const std::string>(std::move(*bytes)));
    if (!read) return std::unexpected(SlidesError(std::move(read.error())));
    LoadedPptx loaded{std::move(read->first), read->second.size()};
    populate_pptx_image_cache(path, std::move(read->second));
    return loaded;
}

std::optional<SlidesError> unsupported_pptx_extension(const std::filesystem::path& path) {
    const auto kind = storage::recent_document_kind(path);
    if (kind == storage::RecentDocumentKind::Pptx) return std::nullopt;
    std::string shown;
    if (kind == storage::RecentDocumentKind::Docx) {
        shown = "docx";
    } else if (kind == storage::RecentDocumentKind::Xlsx) {
        shown = "xlsx";
    } else {
        shown = written_extension(path);
    }
    return SlidesError(SlidesError::UnsupportedExtension{std::move(shown)});
}

Result<Presentation, SlidesError> open_pptx(const std::filesystem::path& path, storage::sqlite::Connection& database) {
    if (auto refused = unsupported_pptx_extension(path)) return std::unexpected(std::move(*refused));
    auto loaded = load_pptx_file(path);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    storage::register_recent_document(database, path, storage::RecentDocumentKind::Pptx);
    log::info("ondrel_slides::api", "open_pptx OK (D12: lazy images via cache)",
              {{"path", fs::display_path(path)},
               {"slides", loaded->presentation.slides.size()},
               {"images", loaded->image_count}});
    return std::move(loaded->presentation);
}

}  // namespace ondrel::slides::api
