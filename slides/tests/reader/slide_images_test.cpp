// Picture sizes from headers only, and the pictures of a part loaded through its relationships:
// the content decides the size, the name decides the type, equal bytes are stored once.
#include <gtest/gtest.h>

#include <string>

#include "slides/reader/image_header.hpp"
#include "slides/reader/slide_images.hpp"
#include "slides/tests/reader/package_fixture.hpp"

namespace ondrel::slides {
namespace {

std::string bytes_of(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string be32(std::uint32_t v) { return bytes_of({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }
std::string le16(std::uint32_t v) { return bytes_of({int(v & 255), int(v >> 8 & 255)}); }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

std::string png(std::uint32_t w, std::uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + bytes_of({8, 2, 0, 0, 0});
}

std::string jpeg(std::uint32_t w, std::uint32_t h) {
    // SOI, an APP0 segment to skip, fill bytes, then a baseline frame header.
    return bytes_of({0xFF, 0xD8, 0xFF, 0xE0, 0, 6}) + "JFIF" + bytes_of({0xFF, 0xFF, 0xC0, 0, 11, 8}) +
           bytes_of({int(h >> 8), int(h & 255), int(w >> 8), int(w & 255)}) + bytes_of({3, 1, 0x22, 0});
}

std::string bmp(std::int32_t w, std::int32_t h) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(static_cast<std::uint32_t>(w)) +
           le32(static_cast<std::uint32_t>(h)) + le16(1) + le16(24);
}

std::string tiff_le(std::uint32_t w, std::uint32_t h) {
    // Header, IFD at 8 with two entries: width as SHORT, height as LONG.
    return std::string("II*\0", 4) + le32(8) + le16(2) + le16(256) + le16(3) + le32(1) + le16(w) + le16(0) +
           le16(257) + le16(4) + le32(1) + le32(h);
}

std::string tiff_be(std::uint32_t w, std::uint32_t h) {
    const auto be16 = [](std::uint32_t v) { return bytes_of({int(v >> 8 & 255), int(v & 255)}); };
    return std::string("MM\0*", 4) + be32(8) + be16(2) + be16(256) + be16(4) + be32(1) + be32(w) + be16(257) +
           be16(3) + be32(1) + be16(h) + be16(0);
}

TEST(ImageHeader, SizesByContent) {
    using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    const std::pair<std::string, Size> cases[] = {
        {png(100, 50), Size{{100, 50}}},
        {png(100, 50).substr(0, 20), std::nullopt},
        {png(0, 50), std::nullopt},
        {jpeg(640, 480), Size{{640, 480}}},
        {jpeg(640, 480).substr(0, 19), std::nullopt},
        {bytes_of({0xFF, 0xD8, 0xFF, 0xDA, 0, 2}), std::nullopt},
        {"GIF89a" + le16(32) + le16(16), Size{{32, 16}}},
        {"GIF87a" + le16(32), std::nullopt},
        {bmp(3, -7), Size{{3, 7}}},
        {bmp(3, 0), std::nullopt},
        {"BM" + le32(0) + le32(0) + le32(26) + le32(12) + le16(5) + le16(6), Size{{5, 6}}},
        {bytes_of({0, 0, 1, 0, 1, 0, 0, 48}), Size{{256, 48}}},
        {bytes_of({0, 0, 1, 0, 0, 0, 16, 16}), std::nullopt},
        {"RIFF" + le32(0) + "WEBPVP8 " + le32(10) + bytes_of({0, 0, 0, 0x9D, 0x01, 0x2A}) + le16(0x4000 | 300) + le16(200),
         Size{{300, 200}}},
        {"RIFF" + le32(0) + "WEBPVP8L" + le32(5) + bytes_of({0x2F}) + le32((99) | (49u << 14)), Size{{100, 50}}},
        {"RIFF" + le32(0) + "WEBPVP8X" + le32(10) + le32(0) + bytes_of({0x3F, 0x01, 0, 0xC7, 0, 0}), Size{{320, 200}}},
        {"RIFF" + le32(0) + "WAVEfmt ", std::nullopt},
        {tiff_le(640, 400), Size{{640, 400}}},
        {tiff_le(640, 400).substr(0, 20), std::nullopt},
        {tiff_be(9, 7), Size{{9, 7}}},
        {tiff_be(9, 7).substr(0, 26), std::nullopt},
        {"<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt},
        {"", std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(image_pixel_size(cases[i].first), cases[i].second) << "case " << i;
    }
}

TEST(ImageHeader, HostileTiffOffsetsStayInBounds) {
    // An IFD offset and an entry count far past the bytes end in "no size", not a read past them.
    EXPECT_EQ(image_pixel_size(std::string("II*\0", 4) + le32(0xFFFFFFF0)), std::nullopt);
    EXPECT_EQ(image_pixel_size(std::string("II*\0", 4) + le32(8) + le16(0xFFFF)), std::nullopt);
}

TEST(SlideImages, ReadsMeasuresAndStoresOnce) {
    const std::string png_bytes = png(100, 50);
    const auto archive = test::package_of({
        {"ppt/media/image1.png", png_bytes},
        {"ppt/media/photo.png", jpeg(20, 10)},
        {"ppt/media/logo.svg", "<svg/>"},
        {"ppt/media/copy.png", png_bytes},
    });
    const auto rels = parse_rels(test::rels_of({
        {"rId1", "image|../media/image1.png"},
        {"rId2", "image|../media/photo.png"},
        {"rId3", "image|../media/logo.svg"},
        {"rId4", "image|../media/copy.png"},
        {"rId5", "image|../media/missing.png"},
        {"rId6", "hyperlink|http://example.com/a.png"},
        {"rId7", "image|/ppt/media/image1.png"},
    }));
    ASSERT_TRUE(rels.has_value());
    ImageMap bytes;
    const auto images = read_slide_image(archive, *rels, bytes);
    EXPECT_EQ(images.size(), 5u) << "the missing picture and the link get no entry";
    const ResolvedImage& first = images.at("rId1");
    EXPECT_EQ(first, (ResolvedImage{std::pair<std::int64_t, std::int64_t>{952500, 476250}, "ppt/media/image1.png",
                                    short_sha256_hex(png_bytes), "image/png"}));
    EXPECT_EQ(images.at("rId2").size_emu, (std::pair<std::int64_t, std::int64_t>{190500, 95250})) << "JPEG measured as JPEG";
    EXPECT_EQ(images.at("rId2").mime_type, "image/png") << "the name decides the type";
    EXPECT_EQ(images.at("rId3").size_emu, std::nullopt);
    EXPECT_EQ(images.at("rId3").mime_type, "image/svg+xml");
    EXPECT_EQ(images.at("rId4").image_id, first.image_id);
    EXPECT_EQ(images.at("rId7").path, "ppt/media/image1.png");
    EXPECT_FALSE(images.contains("rId5"));
    EXPECT_EQ(bytes.size(), 3u) << "equal bytes are stored once";
    EXPECT_EQ(bytes.at(first.image_id), png_bytes);
}

}  // namespace
}  // namespace ondrel::slides
