#include "docs/markdown/markdown_images.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "core/text/ascii.hpp"
#include "core/text/base64.hpp"
#include "core/text/utf8.hpp"
#include "docs/image/image_registration.hpp"

namespace ondrel::docs::markdown {
namespace {

namespace fs = std::filesystem;

// Pictures wider than six inches are scaled down to that width, keeping their proportions.
constexpr std::uint64_t kMaxWidthEmu = 5'486'400;
constexpr std::uint64_t kEmuPerPixel = 9525;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return text::to_utf8_lossy(bytes);
}

std::optional<std::string> data_uri_bytes(std::string_view source, std::string_view lower) {
    const std::size_t comma = lower.find(',', 5);
    if (comma == std::string_view::npos) return std::nullopt;
    if (!lower.substr(5, comma - 5).ends_with(";base64")) return std::nullopt;
    auto bytes = text::base64_decode(text::trim(source.substr(comma + 1)));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<std::string> local_file_bytes(std::string_view source, const std::optional<fs::path>& base_folder) {
    const std::string decoded = percent_decode(source.substr(0, source.find_first_of("?#")));
    fs::path path(decoded);
    // Without a base folder a relative path would be read against whatever folder the process
    // happens to run in: it names no file the user can know.
    if (!path.is_absolute()) {
        if (!base_folder) return std::nullopt;
        path = *base_folder / path;
    }
    return read_picture_file(path);
}

std::optional<std::string_view> picture_mime(std::string_view b) {
    if (b.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
    if (b.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return "image/gif";
    if (b.size() >= 13 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
    return std::nullopt;
}

std::uint32_t emu(std::uint32_t pixels) {
    const std::uint64_t value = std::uint64_t{std::max<std::uint32_t>(pixels, 1)} * kEmuPerPixel;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::optional<std::string> read_picture_file(const fs::path& path) {
    // Opened without blocking so that a FIFO cannot hold the import; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= kMarkdownImageMaxBytes) {
        std::string content;
        char buffer[65536];
        bool ok = true;
        while (true) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) break;
            content.append(buffer, static_cast<std::size_t>(got));
            if (content.size() > kMarkdownImageMaxBytes) {  // the file grew while being read
                ok = false;
                break;
            }
        }
        if (ok) bytes = std::move(content);
    }
    ::close(fd);
    return bytes;
}

std::variant<EmbeddedImage, MarkdownWarningKind> load_markdown_image(std::string_view source, std::string_view alt,
                                                                     const std::optional<fs::path>& base_folder,
                                                                     std::string_view document_path) {
    const std::string lower = text::ascii_lower(source);
    if (lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("//")) {
        return MarkdownWarningKind::ImagemRemota;
    }
    std::optional<std::string> bytes =
        lower.starts_with("data:") ? data_uri_bytes(source, lower) : local_file_bytes(source, base_folder);
    if (!bytes) return MarkdownWarningKind::ImagemAusente;
    const auto mime = picture_mime(*bytes);
    if (!mime) return MarkdownWarningKind::ImagemAusente;
    const auto size = image_pixel_size(*bytes);
    if (!size) return MarkdownWarningKind::ImagemAusente;
    std::string key = image_content_key(*bytes);
    auto registered = register_docx_image(document_path, std::move(*bytes), *mime);
    if (!registered) return MarkdownWarningKind::ImagemAusente;

    EmbeddedImage embedded{.image = {}, .content_key = std::move(key)};
    Image& image = embedded.image;
    image.image_id = std::move(registered->image_id);
    image.mime_type = std::move(registered->mime_type);
    if (!alt.empty()) image.alt = std::string(alt);
    std::uint64_t width = emu(size->first);
    std::uint64_t height = emu(size->second);
    if (width > kMaxWidthEmu) {
        height = std::max<std::uint64_t>(height * kMaxWidthEmu / width, 1);
        width = kMaxWidthEmu;
    }
    image.width_emu = static_cast<std::uint32_t>(width);
    image.height_emu = static_cast<std::uint32_t>(height);
    return embedded;
}

}  // namespace ondrel::docs::markdown
