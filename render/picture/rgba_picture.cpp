#include "render/picture/rgba_picture.hpp"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <variant>

#include "render/effects/image_effects.hpp"
#include "render/pdf_export/pdf_image.hpp"

namespace ondrel::render {
namespace {

struct JpegFailure {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void jpeg_silent(j_common_ptr, int) {}

// Grey and colour files come out as RGBA; CMYK ones (inverted when Adobe wrote them) are mixed to
// RGB by their ink.
std::optional<RgbaPicture> decode_jpeg(std::span<const std::uint8_t> bytes, const pdf::image::Jpeg& header) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.base);
    failure.base.error_exit = jpeg_fail;
    failure.base.emit_message = jpeg_silent;
    RgbaPicture out;
    // No object with a destructor lives across the jump: the pixel buffer is sized before it.
    out.pixels.assign(std::size_t{header.width} * header.height * 4, 255);
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.num_components == 4;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_width != header.width || info.output_height != header.height) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    out.width = info.output_width;
    out.height = info.output_height;
    const bool inverted = header.adobe_inverted;
    while (info.output_scanline < info.output_height) {
        std::uint8_t* row = out.pixels.data() + std::size_t{info.output_scanline} * out.width * 4;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        if (!cmyk) continue;
        for (std::size_t x = 0; x < out.width; ++x) {
            std::uint8_t* p = row + 4 * x;
            const auto ink = [inverted](std::uint8_t v) { return inverted ? 255 - v : v; };
            const unsigned c = ink(p[0]), m = ink(p[1]), y = ink(p[2]), k = ink(p[3]);
            p[0] = static_cast<std::uint8_t>((255 - c) * (255 - k) / 255);
            p[1] = static_cast<std::uint8_t>((255 - m) * (255 - k) / 255);
            p[2] = static_cast<std::uint8_t>((255 - y) * (255 - k) / 255);
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

RgbaPicture merge_alpha(const pdf::image::Rgb& rgb) {
    RgbaPicture out{rgb.width, rgb.height, {}};
    const std::size_t count = std::size_t{rgb.width} * rgb.height;
    out.pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        out.pixels[4 * i] = static_cast<std::uint8_t>(rgb.samples[3 * i]);
        out.pixels[4 * i + 1] = static_cast<std::uint8_t>(rgb.samples[3 * i + 1]);
        out.pixels[4 * i + 2] = static_cast<std::uint8_t>(rgb.samples[3 * i + 2]);
        out.pixels[4 * i + 3] = rgb.alpha.empty() ? 255 : static_cast<std::uint8_t>(rgb.alpha[i]);
    }
    return out;
}

}  // namespace

std::optional<RgbaPicture> decode_picture(std::span<const std::uint8_t> bytes) {
    const pdf::PdfImage image = pdf::pdf_image_from_bytes(bytes);
    if (const auto* jpeg = std::get_if<pdf::image::Jpeg>(&image)) return decode_jpeg(bytes, *jpeg);
    if (const auto* rgb = std::get_if<pdf::image::Rgb>(&image)) return merge_alpha(*rgb);
    return std::nullopt;
}

std::optional<std::string> encode_png(const RgbaPicture& picture) {
    if (picture.width == 0 || picture.height == 0 ||
        picture.pixels.size() != std::size_t{picture.width} * picture.height * 4) {
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr)) return std::nullopt;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr)) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

std::optional<std::string> picture_with_effects(std::span<const std::uint8_t> bytes, std::string_view effects_json) {
    std::optional<RgbaPicture> picture = decode_picture(bytes);
    if (!picture) return std::nullopt;
    if (!apply_image_effects_json(picture->pixels, effects_json)) return std::nullopt;
    return encode_png(*picture);
}

}  // namespace ondrel::render
