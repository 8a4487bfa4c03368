// Limits at the boundary: PNGs of at most 20000 pixels each way, 8 bits per sample, not
// interlaced; inflation stops 1024 bytes past the expected size, and the decoded pixels of a
// palette or alpha PNG are refused above 64 million before anything is inflated.
#include "src/pdf_export/pdf_images.hpp"

#include <zlib.h>

#include <cstdlib>
#include <limits>

namespace ondrel::app::pdf_export {

namespace {

constexpr std::uint32_t kMaxPngSide = 20000;
constexpr std::uint64_t kMaxDecodedPixels = 64'000'000;

std::uint32_t read_be(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool is_frame_marker(unsigned marker) {
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

std::optional<std::string> zlib_compress(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 6) != Z_OK) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

std::uint8_t on_white(unsigned value, unsigned alpha) {
    return static_cast<std::uint8_t>((value * alpha + (255 - alpha) * 255 + 127) / 255);
}

}  // namespace

std::optional<JpegFrameInfo> jpeg_frame_info(std::string_view bytes) {
    std::size_t at = 2;
    while (true) {
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) != 0xFF) ++at;
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) ++at;
        if (at >= bytes.size()) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(bytes[at]);
        const std::size_t segment = at + 1;  // the length field
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at = segment;
            continue;
        }
        if (is_frame_marker(marker)) {
            if (segment + 8 > bytes.size()) return std::nullopt;
            const auto height = static_cast<std::uint16_t>(read_be(bytes, segment + 3, 2));
            const auto width = static_cast<std::uint16_t>(read_be(bytes, segment + 5, 2));
            if (width == 0 || height == 0) return std::nullopt;
            return JpegFrameInfo{width, height, static_cast<std::uint8_t>(bytes[segment + 7]),
                                 static_cast<std::uint8_t>(marker)};
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        if (segment + 2 > bytes.size()) return std::nullopt;
        at = segment + read_be(bytes, segment, 2);
    }
}

std::optional<PngParts> read_png_chunks(std::string_view bytes) {
    PngParts parts;
    unsigned bit_depth = 0;
    unsigned interlace = 0;
    std::size_t at = 8;
    while (bytes.size() >= at + 8) {
        const std::uint32_t length = read_be(bytes, at, 4);
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::size_t data = at + 8;
        if (length > bytes.size() - data) return std::nullopt;
        const std::string_view body = bytes.substr(data, length);
        if (type == "IHDR") {
            if (body.size() < 13) return std::nullopt;
            parts.width = read_be(body, 0, 4);
            parts.height = read_be(body, 4, 4);
            bit_depth = static_cast<unsigned char>(body[8]);
            parts.colour_type = static_cast<std::uint8_t>(body[9]);
            interlace = static_cast<unsigned char>(body[12]);
        } else if (type == "IDAT") {
            parts.idat.append(body);
        } else if (type == "PLTE") {
            parts.palette.assign(body);
        } else if (type == "IEND") {
            break;
        }
        at = data + length + 4;
    }
    if (parts.width == 0 || parts.height == 0 || parts.idat.empty() || bit_depth != 8 || interlace != 0 ||
        parts.width > kMaxPngSide || parts.height > kMaxPngSide) {
        return std::nullopt;
    }
    return parts;
}

std::optional<std::string> inflate_png_pixels(std::uint32_t width, std::uint32_t height, unsigned bytes_per_pixel,
                                              std::string_view idat) {
    const std::uint64_t row = static_cast<std::uint64_t>(width) * bytes_per_pixel;
    if (height != 0 && row > std::numeric_limits<std::uint64_t>::max() / height) return std::nullopt;
    const std::uint64_t expected = height * (row + 1);
    std::string inflated(expected + 1024, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(idat.data()));
    z.avail_in = static_cast<uInt>(idat.size());
    z.next_out = reinterpret_cast<Bytef*>(inflated.data());
    z.avail_out = static_cast<uInt>(inflated.size());
    const int status = inflate(&z, Z_FINISH);
    const std::uint64_t produced = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) return std::nullopt;
    if (produced < expected) return std::nullopt;

    std::string pixels(height * row, '\0');
    auto* out = reinterpret_cast<unsigned char*>(pixels.data());
    const auto* in = reinterpret_cast<const unsigned char*>(inflated.data());
    for (std::uint64_t y = 0; y < height; ++y) {
        const unsigned filter = in[y * (row + 1)];
        if (filter > 4) return std::nullopt;
        const unsigned char* src = in + y * (row + 1) + 1;
        unsigned char* dst = out + y * row;
        const unsigned char* above = y == 0 ? nullptr : dst - row;
        for (std::uint64_t x = 0; x < row; ++x) {
            const int a = x >= bytes_per_pixel ? dst[x - bytes_per_pixel] : 0;
            const int b = above ? above[x] : 0;
            const int c = above && x >= bytes_per_pixel ? above[x - bytes_per_pixel] : 0;
            int predicted = 0;
            switch (filter) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: break;
            }
            dst[x] = static_cast<unsigned char>(src[x] + predicted);
        }
    }
    return pixels;
}

std::optional<PdfImage> prepare_docs_pdf_image(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        const auto frame = jpeg_frame_info(bytes);
        if (!frame || (frame->components != 1 && frame->components != 3)) return std::nullopt;
        return PdfImage{std::string(bytes), frame->width, frame->height, PdfImageFilter::Dct, frame->components};
    }
    constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.substr(0, 8) != kPngSignature) return std::nullopt;
    auto parts = read_png_chunks(bytes);
    if (!parts) return std::nullopt;
    const auto w = parts->width;
    const auto h = parts->height;
    if (parts->colour_type == 0 || parts->colour_type == 2) {
        return PdfImage{std::move(parts->idat), w, h, PdfImageFilter::FlatePredicted,
                        static_cast<std::uint8_t>(parts->colour_type == 0 ? 1 : 3)};
    }
    if (parts->colour_type != 3 && parts->colour_type != 4 && parts->colour_type != 6) return std::nullopt;
    // Decoding is bounded before inflating: past this size the pixels alone would take gigabytes.
    if (static_cast<std::uint64_t>(w) * h > kMaxDecodedPixels) return std::nullopt;
    if (parts->colour_type == 3 && parts->palette.empty()) return std::nullopt;
    const unsigned bytes_per_pixel = parts->colour_type == 3 ? 1 : parts->colour_type == 4 ? 2 : 4;
    const auto pixels = inflate_png_pixels(w, h, bytes_per_pixel, parts->idat);
    if (!pixels) return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(w) * h;
    std::string flat;
    std::uint8_t components = 3;
    const auto* p = reinterpret_cast<const unsigned char*>(pixels->data());
    if (parts->colour_type == 3) {
        flat.resize(count * 3);
        const auto& palette = parts->palette;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = std::size_t{p[i]} * 3;
            for (std::size_t k = 0; k < 3; ++k) flat[i * 3 + k] = at + 3 <= palette.size() ? palette[at + k] : '\0';
        }
    } else if (parts->colour_type == 4) {
        components = 1;
        flat.resize(count);
        for (std::size_t i = 0; i < count; ++i) flat[i] = static_cast<char>(on_white(p[2 * i], p[2 * i + 1]));
    } else {
        flat.resize(count * 3);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < 3; ++k) flat[i * 3 + k] = static_cast<char>(on_white(p[4 * i + k], p[4 * i + 3]));
        }
    }
    auto compressed = zlib_compress(flat);
    if (!compressed) return std::nullopt;
    return PdfImage{std::move(*compressed), w, h, PdfImageFilter::Flate, components};
}

}  // namespace ondrel::app::pdf_export
