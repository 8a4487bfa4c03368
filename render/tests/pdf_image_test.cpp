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
