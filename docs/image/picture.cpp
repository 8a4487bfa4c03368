// Picture decoding and PNG storage; see picture.hpp. Each decoder reads the announced size first
// and refuses anything past the limits before it allocates the pixels.
#include "docs/image/picture.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace ondrel::docs {
namespace {

struct Rgba {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
};

bool size_allowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool starts_with(std::string_view bytes, std::string_view signature) { return bytes.starts_with(signature); }

std::optional<Rgba> decode_png(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (!size_allowed(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Rgba out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// Only trivially destructible values live between setjmp and a longjmp that returns to it.
bool decode_jpeg_into(std::string_view bytes, Rgba& out) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_quiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !size_allowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::optional<Rgba> decode_jpeg(std::string_view bytes) {
    Rgba out;
    if (!decode_jpeg_into(bytes, out)) return std::nullopt;
    return out;
}

struct MemoryReader {
    std::string_view bytes;
    std::size_t at = 0;
};

int gif_read(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->bytes.size() - reader->at);
    std::memcpy(buffer, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

// The first frame of a GIF over its logical screen.
std::optional<Rgba> decode_gif(std::string_view bytes) {
    MemoryReader reader{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, gif_read, &error);
    if (gif == nullptr) return std::nullopt;
    const auto close = [&] { DGifCloseFile(gif, &error); };
    if (!size_allowed(gif->SWidth, gif->SHeight) || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        close();
        return std::nullopt;
    }
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &control);
    Rgba out{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight), {}};
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            const int sx = d.Left + x;
            const int sy = d.Top + y;
            if (sx < 0 || sy < 0 || sx >= gif->SWidth || sy >= gif->SHeight || map == nullptr) continue;
            const int index = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
            if (index == control.TransparentColor || index >= map->ColorCount) continue;
            std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(sy) * out.width + sx) * 4];
            p[0] = map->Colors[index].Red;
            p[1] = map->Colors[index].Green;
            p[2] = map->Colors[index].Blue;
            p[3] = 255;
        }
    }
    close();
    return out;
}

std::optional<Rgba> decode_webp(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(data, bytes.size(), &width, &height) || !size_allowed(width, height)) return std::nullopt;
    Rgba out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    if (WebPDecodeRGBAInto(data, bytes.size(), out.pixels.data(), out.pixels.size(), width * 4) == nullptr) {
        return std::nullopt;
    }
    return out;
}

tsize_t tiff_read(thandle_t handle, tdata_t buffer, tsize_t size) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), reader->bytes.size() - reader->at);
    std::memcpy(buffer, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return static_cast<tsize_t>(n);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? reader->at : whence == SEEK_END ? reader->bytes.size() : 0;
    const std::uint64_t target = base + offset;
    if (target > reader->bytes.size()) return static_cast<toff_t>(-1);
    reader->at = static_cast<std::size_t>(target);
    return target;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<MemoryReader*>(handle)->bytes.size(); }
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}
void tiff_quiet(const char*, const char*, va_list) {}

std::optional<Rgba> decode_tiff(std::string_view bytes) {
    TIFFSetErrorHandler(tiff_quiet);
    TIFFSetWarningHandler(tiff_quiet);
    MemoryReader reader{bytes};
    TIFF* tiff = TIFFClientOpen("memoria", "rm", &reader, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap);
    if (tiff == nullptr) return std::nullopt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!size_allowed(width, height)) {
        TIFFClose(tiff);
        return std::nullopt;
    }
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    const bool ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tiff);
    if (!ok) return std::nullopt;
    Rgba out{width, height, {}};
    out.pixels.resize(raster.size() * 4);
    for (std::size_t i = 0; i < raster.size(); ++i) {
        out.pixels[i * 4] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
        out.pixels[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
        out.pixels[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
        out.pixels[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
    }
    return out;
}

std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// Uncompressed BMP with a BITMAPINFOHEADER or later: 8-bit palette, 24 and 32 bits per pixel.
std::optional<Rgba> decode_bmp(std::string_view b) {
    if (b.size() < 54 || !starts_with(b, "BM")) return std::nullopt;
    const std::uint32_t data_at = le32(b, 10);
    const std::uint32_t header = le32(b, 14);
    if (header < 40 || 14ull + header > b.size()) return std::nullopt;
    const auto width = static_cast<std::int32_t>(le32(b, 18));
    const auto raw_height = static_cast<std::int32_t>(le32(b, 22));
    const std::uint16_t bits = le16(b, 28);
    const std::uint32_t compression = le32(b, 30);
    if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN || compression != 0) return std::nullopt;
    const bool top_down = raw_height < 0;
    const std::uint32_t height = static_cast<std::uint32_t>(top_down ? -raw_height : raw_height);
    if (!size_allowed(static_cast<std::uint64_t>(width), height) || (bits != 8 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (data_at > b.size() || stride * height > b.size() - data_at) return std::nullopt;
    const std::size_t palette_at = 14 + header;
    std::uint32_t colours = le32(b, 46);
    if (bits == 8 && colours == 0) colours = 256;
    if (bits == 8 && (colours > 256 || palette_at + colours * 4ull > data_at)) return std::nullopt;
    Rgba out{static_cast<std::uint32_t>(width), height, {}};
    out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t row = data_at + static_cast<std::size_t>((top_down ? y : height - 1 - y) * stride);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            std::size_t at = 0;
            if (bits == 8) {
                const auto index = static_cast<std::uint8_t>(b[row + x]);
                if (index >= colours) return std::nullopt;
                at = palette_at + index * 4u;
            } else {
                at = row + static_cast<std::size_t>(x) * (bits / 8);
            }
            p[0] = static_cast<std::uint8_t>(b[at + 2]);
            p[1] = static_cast<std::uint8_t>(b[at + 1]);
            p[2] = static_cast<std::uint8_t>(b[at]);
            p[3] = 255;
        }
    }
    return out;
}

std::optional<Rgba> decode(std::string_view bytes) {
    const auto kind = sniff_image_extension(bytes);
    if (!kind) return std::nullopt;
    if (*kind == "png") return decode_png(bytes);
    if (*kind == "jpeg") return decode_jpeg(bytes);
    if (*kind == "gif") return decode_gif(bytes);
    if (*kind == "webp") return decode_webp(bytes);
    if (*kind == "tiff") return decode_tiff(bytes);
    if (*kind == "bmp") return decode_bmp(bytes);
    return std::nullopt;
}

std::optional<std::string> encode_png(const Rgba& image) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = image.width;
    info.height = image.height;
    info.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return std::nullopt;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&info, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace

std::optional<std::string_view> sniff_image_extension(std::string_view b) {
    if (starts_with(b, "\x89PNG")) return "png";
    if (starts_with(b, "\xFF\xD8\xFF")) return "jpeg";
    if (starts_with(b, "GIF8")) return "gif";
    if (starts_with(b, "BM")) return "bmp";
    if (starts_with(b, std::string_view("\x01\x00\x00\x00", 4))) return "emf";
    if (starts_with(b, "\xD7\xCD\xC6\x9A")) return "wmf";
    if (starts_with(b, std::string_view("II*\0", 4)) || starts_with(b, std::string_view("MM\0*", 4))) return "tiff";
    if (b.size() >= 12 && starts_with(b, "RIFF") && b.substr(8, 4) == "WEBP") return "webp";
    return std::nullopt;
}

std::optional<std::string> lowercase_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
    std::string ext;
    for (const char c : name.substr(dot + 1)) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) return std::nullopt;
        ext.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    return ext;
}

PictureData picture_from_image_bytes(std::string_view bytes) {
    const auto image = decode(bytes);
    if (!image) return PictureData{std::string(bytes)};
    PictureData out;
    out.decoded = true;
    out.width_emu = image->width * kEmuPerPixel;
    out.height_emu = image->height * kEmuPerPixel;
    auto png = encode_png(*image);
    out.bytes = png ? std::move(*png) : std::string(bytes);
    return out;
}

}  // namespace ondrel::docs
