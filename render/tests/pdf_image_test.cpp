#include <gtest/gtest.h>
#include <zlib.h>

#include "render/pdf_export/pdf_image.hpp"

namespace ondrel::render::pdf {
namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG signature and header chunk declaring a size; no pixel data follows.
std::string png_header(std::uint32_t width, std::uint32_t height) {
    const std::string body = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + body + be32(static_cast<std::uint32_t>(crc));
}

// A JPEG start, an optional Adobe marker and a start-of-frame segment.
std::string jpeg_header(std::uint16_t width, std::uint16_t height, std::uint8_t components, bool adobe) {
    std::string out("\xFF\xD8", 2);
    if (adobe) out += std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x00", 16);
    out += std::string("\xFF\xC2\x00\x0B\x08", 5);
    out += {static_cast<char>(height >> 8), static_cast<char>(height), static_cast<char>(width >> 8),
            static_cast<char>(width), static_cast<char>(components)};
    out += std::string("\x01\x11\x00\xFF\xDA", 5);
    return out;
}

PdfImage decode(const std::string& bytes) {
    return pdf_image_from_bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(PdfImage, RefusesUnusableAndOversizedPictures) {
    const std::string cases[] = {
        "",
        "not a picture",
        png_header(10000, 6401),            // over 64 million pixels: refused before decoding
        png_header(4, 4),                   // no pixel data
        jpeg_header(10000, 6401, 3, false),
        jpeg_header(4, 4, 2, false),        // two components is no PDF colour space
        jpeg_header(0, 4, 3, false),
        std::string("GIF89a\x01", 7),
        std::string("RIFF\0\0\0\0WEBPVP8 ", 16),
    };
    for (const std::string& bytes : cases) {
        EXPECT_TRUE(std::holds_alternative<image::Unsupported>(decode(bytes))) << bytes.size();
    }
}

void le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// A BMP of 2 x 2 pixels: rows as given (bottom row first unless top_down), padded to 4 bytes.
std::string bmp(int bits, bool top_down, const std::vector<std::string>& rows, const std::string& palette = "") {
    std::string pixels;
    for (const std::string& row : rows) {
        pixels += row;
        while (pixels.size() % 4 != 0) pixels += '\0';
    }
    const std::uint32_t data = 54 + static_cast<std::uint32_t>(palette.size());
    std::string out = "BM";
    le32(out, data + static_cast<std::uint32_t>(pixels.size()));
    le32(out, 0);
    le32(out, data);
    le32(out, 40);
    le32(out, 2);
    le32(out, top_down ? static_cast<std::uint32_t>(-2) : 2u);
    out += std::string("\x01\x00", 2);
    out += static_cast<char>(bits);
    out += '\0';
    le32(out, 0);
    le32(out, static_cast<std::uint32_t>(pixels.size()));
    le32(out, 2835);
    le32(out, 2835);
    le32(out, static_cast<std::uint32_t>(palette.size() / 4));
    le32(out, 0);
    return out + palette + pixels;
}

TEST(PdfImage, BmpPixelsComeOutTopDownInRgb) {
    const std::string red = std::string("\0\0\xFF", 3), blue = std::string("\xFF\0\0", 3);
    struct Case {
        std::string file;
        std::string rgb;    // top row first
        std::string alpha;  // empty: opaque
    };
    const std::string top = red + red, bottom = blue + blue;  // as stored: blue, green, red
    const std::string rgb_top = std::string("\xFF\0\0\xFF\0\0", 6), rgb_bottom = std::string("\0\0\xFF\0\0\xFF", 6);
    const Case cases[] = {
        {bmp(24, false, {bottom, top}), rgb_top + rgb_bottom, ""},
        {bmp(24, true, {top, bottom}), rgb_top + rgb_bottom, ""},
        {bmp(32, false, {std::string("\xFF\0\0\x80\xFF\0\0\x80", 8), std::string("\0\0\xFF\xFF\0\0\xFF\xFF", 8)}),
         rgb_top + rgb_bottom, std::string("\xFF\xFF\x80\x80", 4)},
        {bmp(32, false, {std::string("\xFF\0\0\0\xFF\0\0\0", 8), std::string("\0\0\xFF\0\0\0\xFF\0", 8)}),
         rgb_top + rgb_bottom, ""},  // a zero fourth byte everywhere is no alpha
        {bmp(8, false, {std::string("\x01\x01", 2), std::string("\0\0", 2)}, std::string("\0\0\xFF\0\xFF\0\0\0", 8)),
         rgb_top + rgb_bottom, ""},
    };
    for (const Case& c : cases) {
        const PdfImage out = decode(c.file);
        const auto* rgb = std::get_if<image::Rgb>(&out);
        ASSERT_NE(rgb, nullptr) << c.file.size();
        EXPECT_EQ(rgb->width, 2u);
        EXPECT_EQ(rgb->height, 2u);
        EXPECT_EQ(rgb->samples, c.rgb);
        EXPECT_EQ(rgb->alpha, c.alpha);
    }
    const std::string cut = bmp(24, false, {bottom, top}).substr(0, 60);
    EXPECT_TRUE(std::holds_alternative<image::Unsupported>(decode(cut)));
}

TEST(PdfImage, JpegPassesThroughWithItsColourSpace) {
    struct Case {
        std::uint8_t components;
        bool adobe;
        bool inverted;
    };
    for (const Case c : {Case{1, false, false}, Case{3, true, false}, Case{4, false, false}, Case{4, true, true}}) {
        const std::string bytes = jpeg_header(640, 480, c.components, c.adobe);
        const PdfImage out = decode(bytes);
        const auto* jpeg = std::get_if<image::Jpeg>(&out);
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(jpeg->width, 640u);
        EXPECT_EQ(jpeg->height, 480u);
        EXPECT_EQ(jpeg->components, c.components);
        EXPECT_EQ(jpeg->adobe_inverted, c.inverted);
        EXPECT_EQ(jpeg->bytes, bytes);
    }
}

}  // namespace
}  // namespace ondrel::render::pdf
