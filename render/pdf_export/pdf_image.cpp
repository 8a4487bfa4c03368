#include "render/pdf_export/pdf_image.hpp"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ondrel::render::pdf {
namespace {

bool starts_with(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> prefix) {
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

bool too_large(std::uint64_t width, std::uint64_t height) {
    return width == 0 || height == 0 || width * height > max_image_pixels;
}

// RGBA pixels to the RGB samples and, unless every pixel is opaque, the alpha channel.
image::Rgb split_alpha(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) {
    const std::size_t pixels = std::size_t{width} * height;
    image::Rgb out{width, height, std::string(pixels * 3, '\0'), std::string(pixels, '\0')};
    bool opaque = true;
    for (std::size_t i = 0; i < pixels; ++i) {
        out.samples[3 * i] = static_cast<char>(rgba[4 * i]);
        out.samples[3 * i + 1] = static_cast<char>(rgba[4 * i + 1]);
        out.samples[3 * i + 2] = static_cast<char>(rgba[4 * i + 2]);
        out.alpha[i] = static_cast<char>(rgba[4 * i + 3]);
        opaque = opaque && rgba[4 * i + 3] == 255;
    }
    if (opaque) out.alpha.clear();
    return out;
}

// JPEG: the first start-of-frame gives size and components; an Adobe marker with a transform of 0
// on a four-component file means inverted CMYK samples.
PdfImage jpeg(std::span<const std::uint8_t> b) {
    std::size_t at = 2;
    bool adobe = false;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return image::Unsupported{};
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;
        const std::size_t length = std::size_t{b[at + 2]} << 8 | b[at + 3];
        if (length < 2 || at + 2 + length > b.size()) break;
        if (marker == 0xEE && length >= 7 && std::memcmp(&b[at + 4], "Adobe", 5) == 0) adobe = true;
        const bool frame = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 8) {
            const std::uint32_t height = std::uint32_t{b[at + 5]} << 8 | b[at + 6];
            const std::uint32_t width = std::uint32_t{b[at + 7]} << 8 | b[at + 8];
            const std::uint8_t components = b[at + 9];
            if (too_large(width, height) || (components != 1 && components != 3 && components != 4)) {
                return image::Unsupported{};
            }
            // The Adobe marker may follow the frame in a few writers; look on for it.
            for (std::size_t k = at + 2 + length; !adobe && k + 11 <= b.size(); ++k) {
                if (b[k] == 0xFF && b[k + 1] == 0xEE && std::memcmp(&b[k + 4], "Adobe", 5) == 0) adobe = true;
                if (b[k] == 0xFF && b[k + 1] == 0xDA) break;
            }
            return image::Jpeg{width, height, components, adobe && components == 4,
                               std::string(reinterpret_cast<const char*>(b.data()), b.size())};
        }
        at += 2 + length;
    }
    return image::Unsupported{};
}

PdfImage png(std::span<const std::uint8_t> b) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, b.data(), b.size())) return image::Unsupported{};
    if (too_large(img.width, img.height)) {
        png_image_free(&img);
        return image::Unsupported{};
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return image::Unsupported{};
    }
    return split_alpha(img.width, img.height, rgba.data());
}

struct GifReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int gif_read(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, take);
    r->at += take;
    return static_cast<int>(take);
}

// The first frame, its transparent index as alpha.
PdfImage gif(std::span<const std::uint8_t> b) {
    GifReader reader{b};
    int error = 0;
    GifFileType* file = DGifOpen(&reader, gif_read, &error);
    if (file == nullptr) return image::Unsupported{};
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> owned(file, [](GifFileType* f) {
        int e = 0;
        DGifCloseFile(f, &e);
    });
    if (too_large(static_cast<std::uint64_t>(std::max(0, file->SWidth)), static_cast<std::uint64_t>(std::max(0, file->SHeight))) ||
        DGifSlurp(file) != GIF_OK || file->ImageCount < 1) {
        return image::Unsupported{};
    }
    const SavedImage& frame = file->SavedImages[0];
    const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : file->SColorMap;
    if (map == nullptr) return image::Unsupported{};
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(file, 0, &control);
    const auto width = static_cast<std::uint32_t>(file->SWidth);
    const auto height = static_cast<std::uint32_t>(file->SHeight);
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 0);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            const int px = d.Left + x, py = d.Top + y;
            if (px < 0 || py < 0 || px >= file->SWidth || py >= file->SHeight) continue;
            const int index = frame.RasterBits[y * d.Width + x];
            if (index == control.TransparentColor || index >= map->ColorCount) continue;
            std::uint8_t* out = &rgba[4 * (std::size_t(py) * width + px)];
            out[0] = map->Colors[index].Red;
            out[1] = map->Colors[index].Green;
            out[2] = map->Colors[index].Blue;
            out[3] = 255;
        }
    }
    return split_alpha(width, height, rgba.data());
}

PdfImage webp(std::span<const std::uint8_t> b) {
    int width = 0, height = 0;
    if (!WebPGetInfo(b.data(), b.size(), &width, &height) || too_large(width, height)) return image::Unsupported{};
    std::uint8_t* rgba = WebPDecodeRGBA(b.data(), b.size(), &width, &height);
    if (rgba == nullptr) return image::Unsupported{};
    image::Rgb out = split_alpha(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rgba);
    WebPFree(rgba);
    return out;
}

struct TiffReader {
    std::span<const std::uint8_t> bytes;
    toff_t at = 0;
};

tsize_t tiff_read(thandle_t h, tdata_t out, tsize_t n) {
    auto* r = static_cast<TiffReader*>(h);
    if (r->at >= r->bytes.size()) return 0;
    const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, take);
    r->at += take;
    return static_cast<tsize_t>(take);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t offset, int whence) {
    auto* r = static_cast<TiffReader*>(h);
    const toff_t base = whence == SEEK_CUR ? r->at : whence == SEEK_END ? r->bytes.size() : 0;
    r->at = base + offset;
    return r->at;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffReader*>(h)->bytes.size(); }
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

// The first directory through libtiff's RGBA reader, which handles every photometric kind.
PdfImage tiff(std::span<const std::uint8_t> b) {
    TiffReader reader{b};
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    TIFF* file = TIFFClientOpen("picture", "rm", &reader, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap);
    if (file == nullptr) return image::Unsupported{};
    const std::unique_ptr<TIFF, void (*)(TIFF*)> owned(file, TIFFClose);
    std::uint32_t width = 0, height = 0;
    TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height);
    if (too_large(width, height)) return image::Unsupported{};
    std::vector<std::uint32_t> pixels(std::size_t{width} * height);
    if (!TIFFReadRGBAImageOriented(file, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0)) return image::Unsupported{};
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(TIFFGetR(pixels[i]));
        rgba[4 * i + 1] = static_cast<std::uint8_t>(TIFFGetG(pixels[i]));
        rgba[4 * i + 2] = static_cast<std::uint8_t>(TIFFGetB(pixels[i]));
        rgba[4 * i + 3] = static_cast<std::uint8_t>(TIFFGetA(pixels[i]));
    }
    return split_alpha(width, height, rgba.data());
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
}

// Uncompressed BMP (and bit-field 32-bit ones in the usual byte order) of 8, 24 or 32 bits a pixel,
// bottom-up or top-down.
PdfImage bmp(std::span<const std::uint8_t> b) {
    if (b.size() < 54) return image::Unsupported{};
    const std::uint32_t data = le32(b, 10), header = le32(b, 14);
    if (header < 40 || 14 + std::uint64_t{header} > b.size()) return image::Unsupported{};
    const auto signed_height = static_cast<std::int32_t>(le32(b, 22));
    const auto signed_width = static_cast<std::int32_t>(le32(b, 18));
    const unsigned bits = b[28] | b[29] << 8;
    const std::uint32_t compression = le32(b, 30);
    if (signed_width <= 0 || signed_height == 0 || signed_height == INT32_MIN) return image::Unsupported{};
    const auto width = static_cast<std::uint32_t>(signed_width);
    const auto height = static_cast<std::uint32_t>(signed_height < 0 ? -signed_height : signed_height);
    if (too_large(width, height) || (bits != 8 && bits != 24 && bits != 32)) return image::Unsupported{};
    if (compression != 0 && !(compression == 3 && bits == 32)) return image::Unsupported{};
    const std::uint64_t stride = (std::uint64_t{width} * bits / 8 + 3) / 4 * 4;
    if (data + stride * height > b.size()) return image::Unsupported{};
    const std::size_t palette = 14 + header;
    std::uint32_t colours = le32(b, 46);
    if (bits == 8 && colours == 0) colours = 256;
    if (bits == 8 && palette + 4 * std::uint64_t{colours} > b.size()) return image::Unsupported{};
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 255);
    bool any_alpha = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t source_row = signed_height > 0 ? height - 1 - y : y;
        const std::uint8_t* row = b.data() + data + stride * source_row;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* out = &rgba[4 * (std::size_t{y} * width + x)];
            if (bits == 8) {
                const std::uint32_t index = row[x];
                if (index >= colours) continue;
                const std::uint8_t* c = b.data() + palette + 4 * index;
                out[0] = c[2], out[1] = c[1], out[2] = c[0];
            } else {
                const std::uint8_t* c = row + x * (bits / 8);
                out[0] = c[2], out[1] = c[1], out[2] = c[0];
                if (bits == 32) {
                    out[3] = c[3];
                    any_alpha = any_alpha || c[3] != 0;
                }
            }
        }
    }
    // Many writers leave the fourth byte of 32-bit pixels at 0: then it is no alpha.
    if (bits == 32 && !any_alpha) {
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    return split_alpha(width, height, rgba.data());
}

}  // namespace

PdfImage pdf_image_from_bytes(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return jpeg(bytes);
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return png(bytes);
    if (starts_with(bytes, {'G', 'I', 'F', '8'})) return gif(bytes);
    if (bytes.size() >= 12 && starts_with(bytes, {'R', 'I', 'F', 'F'}) && std::memcmp(&bytes[8], "WEBP", 4) == 0) {
        return webp(bytes);
    }
    if (starts_with(bytes, {'I', 'I', 42, 0}) || starts_with(bytes, {'M', 'M', 0, 42})) return tiff(bytes);
    if (starts_with(bytes, {'B', 'M'})) return bmp(bytes);
    return image::Unsupported{};
}

}  // namespace ondrel::render::pdf
