// Every read goes through at() with an explicit bound, so a truncated or lying header ends in
// "no size" and never in a read past the bytes.
#include "slides/reader/image_header.hpp"

#include <cstdlib>

namespace ondrel::slides {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;

class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    std::uint32_t at(std::size_t offset) const { return static_cast<unsigned char>(data_[offset]); }
    std::uint32_t be16(std::size_t o) const { return at(o) << 8 | at(o + 1); }
    std::uint32_t le16(std::size_t o) const { return at(o) | at(o + 1) << 8; }
    std::uint32_t be32(std::size_t o) const { return be16(o) << 16 | be16(o + 2); }
    std::uint32_t le32(std::size_t o) const { return le16(o) | le16(o + 2) << 16; }
    bool starts(std::string_view magic, std::size_t offset = 0) const {
        return has(offset, magic.size()) && data_.substr(offset, magic.size()) == magic;
    }
    std::size_t size() const { return data_.size(); }

private:
    std::string_view data_;
};

std::optional<Size> nonzero(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    return Size{width, height};
}

std::optional<Size> png_size(const Bytes& b) {
    if (!b.has(0, 24) || !b.starts("IHDR", 12)) return std::nullopt;
    return nonzero(b.be32(16), b.be32(20));
}

std::optional<Size> gif_size(const Bytes& b) {
    if (!b.has(0, 10)) return std::nullopt;
    return nonzero(b.le16(6), b.le16(8));
}

std::optional<Size> bmp_size(const Bytes& b) {
    if (!b.has(0, 18)) return std::nullopt;
    const std::uint32_t header = b.le32(14);
    if (header == 12) {
        if (!b.has(18, 4)) return std::nullopt;
        return nonzero(b.le16(18), b.le16(20));
    }
    if (header < 40 || !b.has(18, 8)) return std::nullopt;
    // A negative height marks a top-down bitmap; the size is its magnitude.
    const auto width = static_cast<std::int32_t>(b.le32(18));
    const auto height = static_cast<std::int32_t>(b.le32(22));
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    return nonzero(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(std::abs(height)));
}

std::optional<Size> ico_size(const Bytes& b) {
    if (!b.has(0, 8) || b.le16(4) == 0) return std::nullopt;
    // A stored 0 means 256 pixels.
    const std::uint32_t width = b.at(6) == 0 ? 256 : b.at(6);
    const std::uint32_t height = b.at(7) == 0 ? 256 : b.at(7);
    return Size{width, height};
}

bool is_jpeg_frame_marker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Size> jpeg_size(const Bytes& b) {
    std::size_t pos = 2;
    while (b.has(pos, 2)) {
        if (b.at(pos) != 0xFF) return std::nullopt;
        while (b.has(pos + 1, 1) && b.at(pos + 1) == 0xFF) ++pos;  // fill bytes
        if (!b.has(pos + 1, 1)) return std::nullopt;
        const std::uint32_t marker = b.at(pos + 1);
        pos += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
        if (!b.has(pos, 2)) return std::nullopt;
        const std::uint32_t length = b.be16(pos);
        if (length < 2) return std::nullopt;
        if (is_jpeg_frame_marker(marker)) {
            if (length < 7 || !b.has(pos, 7)) return std::nullopt;
            return nonzero(b.be16(pos + 5), b.be16(pos + 3));
        }
        pos += length;
    }
    return std::nullopt;
}

std::optional<Size> webp_size(const Bytes& b) {
    if (!b.starts("WEBP", 8) || !b.has(12, 4)) return std::nullopt;
    if (b.starts("VP8 ", 12)) {
        if (!b.has(20, 10) || b.at(23) != 0x9D || b.at(24) != 0x01 || b.at(25) != 0x2A) return std::nullopt;
        return nonzero(b.le16(26) & 0x3FFF, b.le16(28) & 0x3FFF);
    }
    if (b.starts("VP8L", 12)) {
        if (!b.has(20, 5) || b.at(20) != 0x2F) return std::nullopt;
        const std::uint32_t bits = b.le32(21);
        return nonzero((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (b.starts("VP8X", 12)) {
        if (!b.has(24, 6)) return std::nullopt;
        const std::uint32_t width = (b.at(24) | b.at(25) << 8 | b.at(26) << 16) + 1;
        const std::uint32_t height = (b.at(27) | b.at(28) << 8 | b.at(29) << 16) + 1;
        return Size{width, height};
    }
    return std::nullopt;
}

std::optional<Size> tiff_size(const Bytes& b, bool little) {
    const auto u16 = [&](std::size_t o) { return little ? b.le16(o) : b.be16(o); };
    const auto u32 = [&](std::size_t o) { return little ? b.le32(o) : b.be32(o); };
    if (!b.has(0, 8)) return std::nullopt;
    const std::size_t ifd = u32(4);
    if (!b.has(ifd, 2)) return std::nullopt;
    const std::uint32_t count = u16(ifd);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
        if (!b.has(entry, 12)) return std::nullopt;
        const std::uint32_t tag = u16(entry);
        const std::uint32_t type = u16(entry + 2);
        if (tag != 256 && tag != 257) continue;
        std::uint32_t value = 0;
        if (type == 3) value = u16(entry + 8);
        else if (type == 4) value = u32(entry + 8);
        else return std::nullopt;
        (tag == 256 ? width : height) = value;
    }
    return nonzero(width, height);
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(std::string_view data) {
    const Bytes b(data);
    if (b.starts("\x89PNG\r\n\x1a\n")) return png_size(b);
    if (b.starts("\xFF\xD8\xFF")) return jpeg_size(b);
    if (b.starts("GIF87a") || b.starts("GIF89a")) return gif_size(b);
    if (b.starts("RIFF")) return webp_size(b);
    if (b.starts("BM")) return bmp_size(b);
    if (b.starts(std::string_view("\0\0\1\0", 4))) return ico_size(b);
    if (b.starts(std::string_view("II*\0", 4))) return tiff_size(b, true);
    if (b.starts(std::string_view("MM\0*", 4))) return tiff_size(b, false);
    return std::nullopt;
}

}  // namespace ondrel::slides
