#include "docs/markdown/conversion_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fs/atomic_write.hpp"
#include "core/fs/file_robustness.hpp"
#include "core/os_error.hpp"
#include "core/text/utf8.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/write_docx.hpp"

namespace ondrel::docs::markdown {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMegabyte = 1'048'576;

// Closes the descriptor on every path out of the reader.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string ReadFailure::cause(std::uint64_t max_bytes) const {
    if (too_large_bytes) {
        const ondrel::fs::FileRobustnessError error(
            ondrel::fs::FileRobustnessError::TooLarge{(*too_large_bytes + kMegabyte / 2) / kMegabyte, max_bytes / kMegabyte});
        return error.message();
    }
    return os_error_text(errnum);
}

Result<std::string, ReadFailure> read_file_bounded(const fs::path& path, std::uint64_t max_bytes) {
    const auto failure = [](int errnum) { return std::unexpected(ReadFailure{.errnum = errnum}); };
    const auto too_large = [](std::uint64_t size) { return std::unexpected(ReadFailure{.too_large_bytes = size}); };
    const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return failure(errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return failure(errno);
    if (S_ISDIR(info.st_mode)) return failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return failure(EINVAL);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes) return too_large(size);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (got == 0) return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) return too_large(bytes.size() + static_cast<std::size_t>(got));
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<std::string, std::string> read_utf8_file(const std::string& path, std::uint64_t max_bytes) {
    auto bytes = read_file_bounded(path, max_bytes);
    if (!bytes) return std::unexpected("ler " + path + ": " + bytes.error().cause(max_bytes));
    if (!text::is_valid_utf8(*bytes)) return std::unexpected("ler " + path + ": stream did not contain valid UTF-8");
    return std::move(*bytes);
}

Result<void, std::string> write_docx_file(const std::string& out_path, const Document& document) {
    auto package = api::write_docx(document, std::nullopt, nullptr);
    if (!package) return std::unexpected(package.error().message());
    auto written = ondrel::fs::write_file_atomically(out_path, *package);
    if (!written) return std::unexpected("gravar " + out_path + ": " + written.error().message());
    return {};
}

Result<reader::ParsedDocx, std::string> load_docx_for_export(const std::string& path) {
    auto bytes = read_file_bounded(path, api::kOpenSizeLimit);
    if (!bytes) return std::unexpected("falha ao ler " + path + ": " + bytes.error().cause(api::kOpenSizeLimit));
    auto parsed = reader::parse_docx(*bytes);
    if (!parsed) return std::unexpected("parse " + path + ": " + parsed.error());
    return std::move(*parsed);
}

std::string markdown_image_folder(const fs::path& markdown_path) {
    const fs::path name = markdown_path.filename();
    std::string stem;
    if (!name.empty() && name != ".." && name != ".") {
        const std::string text = name.string();
        const std::size_t dot = text.rfind('.');
        stem = dot == std::string::npos || dot == 0 ? text : text.substr(0, dot);
    }
    if (stem.empty() || !text::is_valid_utf8(stem)) stem = "documento";
    return stem + "_arquivos";
}

Result<std::vector<convert::MarkdownLoss>, std::string> write_markdown_file(const std::string& out_path,
                                                                           const Document& document,
                                                                           const ImageBytes& image_bytes,
                                                                           bool reuse_links) {
    MarkdownImageMode mode{.image_folder = markdown_image_folder(out_path)};
    if (reuse_links) mode.known_destinations = markdown_record_for_path(out_path);
    MarkdownExport exported = document_to_markdown(document, mode, image_bytes);
    const fs::path base = fs::path(out_path).parent_path();
    for (const MarkdownImageFile& image : exported.images) {
        const fs::path target = base / image.relative_path;
        if (const fs::path folder = target.parent_path(); !folder.empty()) {
            std::error_code error;
            fs::create_directories(folder, error);
            if (error) return std::unexpected("criar " + folder.string() + ": " + os_error_text(error.value()));
        }
        auto written = ondrel::fs::write_file_atomically(target, image.bytes);
        if (!written) return std::unexpected("gravar " + target.string() + ": " + written.error().message());
    }
    auto written = ondrel::fs::write_file_atomically(out_path, exported.markdown);
    if (!written) return std::unexpected("gravar " + out_path + ": " + written.error().message());
    return std::move(exported.losses);
}

}  // namespace ondrel::docs::markdown
