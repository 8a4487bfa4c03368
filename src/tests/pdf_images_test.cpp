// Pictures made ready for PDF pages: JPEG frames, PNG chunks and their limits, palette and alpha
// PNGs composited on white, row filters.
#include <gtest/gtest.h>
#include <zlib.h>

#include "src/pdf_export/pdf_images.hpp"

namespace ondrel::app::pdf_export {
namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string png_chunk(std::string_view type, std::string_view data) {
    return be32(static_cast<std::uint32_t>(data.size())) + std::string(type) + std::string(data) + be32(0);
}

std::string zlib_of(std::string_view raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    out.resize(size);
    return out;
}

struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t depth = 8;
    std::uint8_t colour_type = 2;
    std::uint8_t interlace = 0;
    std::string rows;  // filter byte + pixels per row, before compression
    std::string palette;
    bool with_iend = true;
};

PngSpec png_spec(std::uint32_t width, std::uint32_t height, std::uint8_t colour_type, std::string rows) {
    PngSpec s;
    s.width = width;
    s.height = height;
    s.colour_type = colour_type;
    s.rows = std::move(rows);
    return s;
}

std::string png_of(const PngSpec& s) {
    std::string ihdr = be32(s.width) + be32(s.height);
    ihdr += {static_cast<char>(s.depth), static_cast<char>(s.colour_type), 0, 0, static_cast<char>(s.interlace)};
    std::string out = "\x89PNG\r\n\x1a\n" + png_chunk("IHDR", ihdr);
    if (!s.palette.empty()) out += png_chunk("PLTE", s.palette);
    const std::string z = zlib_of(s.rows);
    // Two IDAT chunks: their data is one stream.
    out += png_chunk("IDAT", z.substr(0, z.size() / 2)) + png_chunk("IDAT", z.substr(z.size() / 2));
    if (s.with_iend) out += png_chunk("IEND", "");
    return out;
}

std::string jpeg_with_frame(std::uint8_t marker, std::uint16_t w, std::uint16_t h, std::uint8_t components) {
    std::string out("\xFF\xD8\xFF\xE0\x00\x04\x4A\x46", 8);  // SOI, an APP0 segment of 2 bytes of data
    out += {'\xFF', static_cast<char>(marker), 0, 8, 8, static_cast<char>(h >> 8), static_cast<char>(h),
            static_cast<char>(w >> 8), static_cast<char>(w), static_cast<char>(components)};
    return out + "\xFF\xD9";
}

TEST(PdfImages, JpegFramesPassThrough) {
    const struct {
        std::string bytes;
        std::optional<std::uint8_t> components;
    } cases[] = {
        {jpeg_with_frame(0xC0, 40, 20, 3), 3},
        {jpeg_with_frame(0xC2, 40, 20, 1), 1},  // progressive
        {jpeg_with_frame(0xC0, 40, 20, 4), std::nullopt},  // CMYK
        {jpeg_with_frame(0xC0, 0, 20, 3), std::nullopt},
        {std::string("\xFF", 1), std::nullopt},
        {std::string("\xFF\xD8\xFF\xD9", 4), std::nullopt},
        {std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6), std::nullopt},  // a segment past the end
        {jpeg_with_frame(0xC0, 40, 20, 3).substr(0, 14), std::nullopt},  // the frame cut off
    };
    for (const auto& c : cases) {
        const auto image = prepare_docs_pdf_image(c.bytes);
        ASSERT_EQ(image.has_value(), c.components.has_value()) << c.bytes.size();
        if (!image) continue;
        EXPECT_EQ(image->data, c.bytes);
        EXPECT_EQ(image->filter, PdfImageFilter::Dct);
        EXPECT_EQ(image->components, *c.components);
        EXPECT_EQ(image->width, 40u);
        EXPECT_EQ(image->height, 20u);
    }
}

TEST(PdfImages, GreyAndRgbPngsKeepTheirCompressedRows) {
    const PngSpec rgb = png_spec(2, 1, 2, std::string("\0\1\2\3\4\5\6", 7));
    const auto image = prepare_docs_pdf_image(png_of(rgb));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->filter, PdfImageFilter::FlatePredicted);
    EXPECT_EQ(image->components, 3);
    EXPECT_EQ(image->data, zlib_of(rgb.rows));  // both IDAT chunks, joined

    PngSpec grey = png_spec(20000, 1, 0, std::string(20001, '\0'));
    grey.with_iend = false;
    const auto wide = prepare_docs_pdf_image(png_of(grey));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->components, 1);
}

TEST(PdfImages, UnusablePngsAreRefused) {
    const PngSpec base = png_spec(1, 1, 2, std::string(4, '\0'));
    auto with = [&](auto edit) {
        PngSpec s = base;
        edit(s);
        return png_of(s);
    };
    const std::string cases[] = {
        with([](PngSpec& s) { s.depth = 16; }),
        with([](PngSpec& s) { s.depth = 1; }),
        with([](PngSpec& s) { s.interlace = 1; }),
        with([](PngSpec& s) { s.width = 20001; }),
        with([](PngSpec& s) { s.colour_type = 5; }),
        with([](PngSpec& s) { s.colour_type = 3; s.rows = std::string(2, '\0'); }),  // palette without PLTE
        with([](PngSpec& s) { s.colour_type = 6; s.rows = std::string(3, '\0'); }),  // rows too short
        with([](PngSpec& s) { s.colour_type = 6; s.rows = std::string("\5\0\0\0\0", 5); }),  // filter type 5
        // 8001 x 8001 RGBA would decode to 64 million pixels: refused before inflating.
        with([](PngSpec& s) { s.colour_type = 6; s.width = 8001; s.height = 8001; s.rows = std::string(5, '\0'); }),
        std::string("GIF89a"),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(prepare_docs_pdf_image(cases[i])) << i;
}

TEST(PdfImages, PaletteAndAlphaPixelsAreFlattenedOnWhite) {
    const auto pixels_of = [](const PdfImage& image) {
        std::string out(image.width * image.height * image.components, '\0');
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(image.data.data()),
                   image.data.size());
        return out;
    };
    // RGBA: transparent red, opaque red, half-transparent black; the third row uses the Sub filter.
    const PngSpec rgba = png_spec(3, 1, 6, std::string("\1\xFF\0\0\0\0\0\0\xFF\x01\0\0\x81", 13));
    const auto flat = prepare_docs_pdf_image(png_of(rgba));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->filter, PdfImageFilter::Flate);
    EXPECT_EQ(flat->components, 3);
    EXPECT_EQ(pixels_of(*flat), std::string("\xFF\xFF\xFF\xFF\0\0\x7F\x7F\x7F", 9));

    // Row 2 uses the Up filter: grey 0 + 255, alpha 255 + 1 wraps to 0, so the pixel is white.
    const PngSpec grey_alpha = png_spec(1, 2, 4, std::string("\0\0\xFF\2\xFF\x01", 6));
    const auto grey = prepare_docs_pdf_image(png_of(grey_alpha));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->components, 1);
    EXPECT_EQ(pixels_of(*grey), std::string("\0\xFF", 2));

    // Index 1 is beyond a one-colour palette: black.
    PngSpec palette = png_spec(2, 1, 3, std::string("\0\0\1", 3));
    palette.palette = "\x10\x20\x30";
    const auto indexed = prepare_docs_pdf_image(png_of(palette));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(pixels_of(*indexed), std::string("\x10\x20\x30\0\0\0", 6));
}

}  // namespace
}  // namespace ondrel::app::pdf_export
