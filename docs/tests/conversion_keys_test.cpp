// The conversions' small shared services: the picture of a body block, picture sizes read from
// headers only, content keys and the key of a file's path.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "docs/markdown/conversion_keys.hpp"
#include "docs/tests/picture_fixtures.hpp"

namespace ondrel::docs::markdown::keys_tests {
namespace {

namespace fs = std::filesystem;

std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A baseline JPEG header: an APP0 segment, then the frame header with the size.
std::string jpeg_header(std::uint32_t width, std::uint32_t height) {
    return std::string("\xFF\xD8\xFF\xE0", 4) + be16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) + "\xFF\xC0" + be16(17) +
           "\x08" + be16(height) + be16(width) + std::string(12, '\1');
}

// A lossless WebP header (VP8L): 14 bits each of width - 1 and height - 1.
std::string webp_header(std::uint32_t width, std::uint32_t height) {
    const std::string chunk = std::string("\x2F", 1) + le32((width - 1) | ((height - 1) << 14)) + std::string(8, '\0');
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + 8 + chunk.size())) + "WEBPVP8L" + le32(static_cast<std::uint32_t>(chunk.size())) + chunk;
}

TEST(ConversionKeys, PictureSizesFromHeadersOnly) {
    using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    const std::string png = testing::png_picture(7, 3);
    std::string damaged_png = png;
    damaged_png.replace(12, 4, "IDAT");
    const std::vector<std::pair<std::string, Size>> cases = {
        {png, std::pair{7u, 3u}},
        {png.substr(0, 20), std::nullopt},
        {damaged_png, std::nullopt},
        {jpeg_header(640, 480), std::pair{640u, 480u}},
        {jpeg_header(640, 480).substr(0, 24), std::nullopt},
        {std::string("\xFF\xD8\xFF\xDA", 4) + be16(4) + "xx", std::nullopt},
        {"GIF89a" + le16(300) + le16(20) + std::string(4, '\0'), std::pair{300u, 20u}},
        {"GIF87a" + le16(1), std::nullopt},
        {webp_header(33, 44), std::pair{33u, 44u}},
        {"RIFF" + le32(20) + "WEBPVP8 garbage!", std::nullopt},
        {testing::bmp_picture(2, 2), std::nullopt},
        {"", std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(image_pixel_size(cases[i].first), cases[i].second) << i;
}

TEST(ConversionKeys, PictureOfABlock) {
    const Image image{.image_id = "a", .mime_type = "image/png", .alt = "x", .width_emu = 5};
    const auto anchored = [](std::string content, std::optional<RawXmlImageRef> ref) {
        return Block{RawXml{.content = std::move(content), .kind = RawXmlKind::AnchoredImage, .image_ref = std::move(ref)}};
    };
    const RawXmlImageRef ref{.image_id = "b", .mime_type = "image/jpeg", .width_emu = 10};
    EXPECT_EQ(block_as_image(Block{image}), image);
    EXPECT_EQ(block_as_image(anchored("<wp:docPr id=\"1\" descr=\"a &amp; b\"/>", ref)),
              (Image{.image_id = "b", .mime_type = "image/jpeg", .alt = "a & b", .width_emu = 10, .height_emu = 0}));
    EXPECT_EQ(block_as_image(anchored("<wp:docPr id=\"1\" descr=\"  \"/>", ref))->alt, std::nullopt);
    EXPECT_EQ(block_as_image(anchored("<wp:docPr/>", std::nullopt)), std::nullopt);
    EXPECT_EQ(block_as_image(Block{RawXml{.content = "<c:chart/>", .kind = RawXmlKind::Chart, .image_ref = ref}}), std::nullopt);
    EXPECT_EQ(block_as_image(Block{Heading{.level = 1}}), std::nullopt);
    EXPECT_EQ(block_as_image(Block{Table{}}), std::nullopt);
}

TEST(ConversionKeys, ContentAndPathKeys) {
    EXPECT_EQ(image_content_key(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ondrel::testing::TempDir dir;
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.md") << "x";
    const std::string key = path_key((dir / "a.md").string());
    EXPECT_EQ(path_key((dir / "sub" / ".." / "a.md").string()), key);
    fs::create_symlink(dir / "a.md", dir / "ligacao.md");
    EXPECT_EQ(path_key((dir / "ligacao.md").string()), key);
    EXPECT_EQ(path_key("relativo/que/nao/existe.md"), "relativo/que/nao/existe.md");
}

}  // namespace
}  // namespace ondrel::docs::markdown::keys_tests
