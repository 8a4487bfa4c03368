// Pictures decoded to RGBA (PNG through the shared decoders, JPEG through libjpeg-turbo), encoded
// back to PNG, and recoloured under a "|fx:" reference.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>

#include "render/picture/rgba_picture.hpp"

namespace ondrel::render {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// An 8 x 8 baseline JPEG of one colour, at the best quality.
std::string solid_jpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool grey) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < 8; ++x) {
        if (grey) {
            row.push_back(r);
        } else {
            row.insert(row.end(), {r, g, b});
        }
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

TEST(RgbaPicture, PngRoundTripKeepsEveryByte) {
    const RgbaPicture picture{3, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                     1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    const auto png = encode_png(picture);
    ASSERT_TRUE(png.has_value());
    const auto back = decode_picture(bytes_of(*png));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 3u);
    EXPECT_EQ(back->height, 2u);
    EXPECT_EQ(back->pixels, picture.pixels);

    EXPECT_FALSE(encode_png(RgbaPicture{2, 2, {1, 2, 3}}).has_value());
    EXPECT_FALSE(encode_png(RgbaPicture{}).has_value());
}

TEST(RgbaPicture, JpegDecodesToOpaqueRgba) {
    struct Case {
        const char* name;
        std::uint8_t r, g, b;
        bool grey;
    };
    const Case cases[] = {{"colour", 200, 40, 90, false}, {"grey", 77, 77, 77, true}};
    for (const Case& c : cases) {
        const auto picture = decode_picture(bytes_of(solid_jpeg(c.r, c.g, c.b, c.grey)));
        ASSERT_TRUE(picture.has_value()) << c.name;
        ASSERT_EQ(picture->pixels.size(), 8u * 8 * 4) << c.name;
        EXPECT_NEAR(picture->pixels[0], c.r, 3) << c.name;
        EXPECT_NEAR(picture->pixels[1], c.g, 3) << c.name;
        EXPECT_NEAR(picture->pixels[2], c.b, 3) << c.name;
        EXPECT_EQ(picture->pixels[3], 255) << c.name;
    }
    // A JPEG cut before its frame header decodes to nothing.
    const std::string whole = solid_jpeg(1, 2, 3, false);
    EXPECT_FALSE(decode_picture(bytes_of(whole.substr(0, 20))).has_value());
    EXPECT_FALSE(decode_picture(bytes_of(std::string("not a picture"))).has_value());
}

TEST(RgbaPicture, EffectsRecolourBeforeEncoding) {
    const auto png = encode_png(RgbaPicture{1, 1, {255, 0, 0, 200}});
    ASSERT_TRUE(png.has_value());
    const auto grey = picture_with_effects(bytes_of(*png), R"([{"kind":"grayscale"}])");
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(decode_picture(bytes_of(*grey))->pixels, (std::vector<std::uint8_t>{76, 76, 76, 200}));

    EXPECT_FALSE(picture_with_effects(bytes_of(*png), R"([{"kind":"sepia"}])").has_value());
    EXPECT_FALSE(picture_with_effects(bytes_of(std::string("junk")), "[]").has_value());
}

}  // namespace
}  // namespace ondrel::render
