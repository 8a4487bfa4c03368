#include "docs/markdown/conversion_keys.hpp"

#include <webp/decode.h>

#include <filesystem>
#include <system_error>

#include "core/fs/file_robustness.hpp"
#include "core/hash/sha256.hpp"
#include "core/sync.hpp"
#include "docs/preservation/drawing_scans.hpp"

namespace ondrel::docs::markdown {
namespace {

using Store = std::map<std::string, KnownDestinations>;

Mutex<Store>& destinations_store() {
    static Mutex<Store> store;
    return store;
}

std::uint32_t be16(std::string_view b, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 8) | static_cast<unsigned char>(b[at + 1]);
}

std::uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

std::uint32_t le16(std::string_view b, std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(b[at])} | (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8);
}

using PixelSize = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

PixelSize png_size(std::string_view b) {
    // The first chunk must be a 13-byte IHDR: anything else is a damaged file.
    if (b.size() < 24 || be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return std::pair{be32(b, 16), be32(b, 20)};
}

bool is_start_of_frame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first start-of-frame, which holds the size.
PixelSize jpeg_size(std::string_view b) {
    std::size_t at = 2;
    while (at < b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        while (at < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) ++at;
        if (at >= b.size()) return std::nullopt;
        const auto marker = static_cast<unsigned char>(b[at++]);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length field
        if (marker == 0xD9 || marker == 0xDA || at + 2 > b.size()) return std::nullopt;
        const std::uint32_t length = be16(b, at);
        if (length < 2) return std::nullopt;
        if (is_start_of_frame(marker)) {
            if (length < 7 || at + 7 > b.size()) return std::nullopt;
            return std::pair{be16(b, at + 5), be16(b, at + 3)};
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Image> block_as_image(const Block& block) {
    if (const auto* image = std::get_if<Image>(&block.value)) return *image;
    const auto* raw = std::get_if<RawXml>(&block.value);
    if (raw == nullptr || raw->kind != RawXmlKind::AnchoredImage || !raw->image_ref) return std::nullopt;
    Image image;
    image.image_id = raw->image_ref->image_id;
    image.mime_type = raw->image_ref->mime_type;
    image.alt = preservation::docpr_description(raw->content);
    image.width_emu = raw->image_ref->width_emu.value_or(0);
    image.height_emu = raw->image_ref->height_emu.value_or(0);
    return image;
}

std::string image_content_key(std::string_view bytes) { return hash::sha256_hex(bytes); }

std::string path_key(std::string_view path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(path), error);
    if (error) return std::string(path);
    return ondrel::fs::display_path(canonical);
}

void record_markdown_destinations(std::string_view path, KnownDestinations destinations) {
    std::string key = path_key(path);
    auto store = destinations_store().lock();
    if (!store) return;
    (**store)[std::move(key)] = std::move(destinations);
}

std::optional<KnownDestinations> markdown_record_for_path(std::string_view path) {
    const std::string key = path_key(path);
    auto store = destinations_store().lock();
    if (!store) return std::nullopt;
    const auto found = (*store)->find(key);
    if (found == (*store)->end()) return std::nullopt;
    return found->second;
}

PixelSize image_pixel_size(std::string_view b) {
    if (b.starts_with("\x89PNG\r\n\x1a\n")) return png_size(b);
    if (b.starts_with("\xFF\xD8\xFF")) return jpeg_size(b);
    if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) {
        if (b.size() < 10) return std::nullopt;
        return std::pair{le16(b, 6), le16(b, 8)};
    }
    if (b.size() >= 13 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") {
        int width = 0;
        int height = 0;
        if (WebPGetInfo(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), &width, &height) == 0) {
            return std::nullopt;
        }
        return std::pair{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    }
    return std::nullopt;
}

}  // namespace ondrel::docs::markdown
