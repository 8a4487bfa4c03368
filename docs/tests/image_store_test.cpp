#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/hash/sha256.hpp"
#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/image/image_registration.hpp"
#include "docs/image/picture.hpp"

namespace ondrel::docs {
namespace {

TEST(ImageRegistration, MediaTypesAndKeys) {
    const auto ok = register_docx_image("a.docx", "\x89PNG-bytes", " IMAGE/PNG ");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->mime_type, "image/png");
    EXPECT_EQ(ok->image_id, docx_media_key("insert", "\x89PNG-bytes"));
    EXPECT_EQ(image_cache_get("a.docx", ok->image_id), "\x89PNG-bytes");
    ASSERT_TRUE(register_docx_image("b.docx", "\x89PNG-bytes", "image/png").has_value());
    EXPECT_EQ(image_cache_get("b.docx", ok->image_id), "\x89PNG-bytes");

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"image/jpg", "register_docx_image: mime 'image/jpg' não suportado (aceitos: [\"image/png\", \"image/jpeg\", "
                      "\"image/gif\", \"image/webp\"])"},
        {" image/bmp", "register_docx_image: mime ' image/bmp' não suportado (aceitos: [\"image/png\", \"image/jpeg\", "
                       "\"image/gif\", \"image/webp\"])"},
    };
    for (const auto& [mime, message] : refused) {
        const auto r = register_docx_image("a.docx", "x", mime);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), message);
    }
    const auto empty = register_docx_image("a.docx", "", "nada");
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().message(), "register_docx_image: bytes vazios (paste/drop sem payload?)");
}

TEST(ImageStore, EvictedPicturesComeBackFromTheirSource) {
    image_cache_reset(1 << 10);
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_image_store_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "fonte.docx";
    zip::Writer writer(time::system_clock());
    ASSERT_TRUE(writer.add("word/media/image1.png", "foto-original").has_value());
    const std::string package = writer.finish().value();
    std::ofstream(path, std::ios::binary) << package;

    image_cache_insert(path.string(), "docx_image1_abcd", "foto-original");
    image_store_remember_source("docx_image1_abcd", path, hash::sha256_hex(package), "word/media/image1.png");
    image_cache_insert("outro", "grande", std::string(2 << 10, 'x'));  // evicts everything
    EXPECT_FALSE(image_cache_get(path.string(), "docx_image1_abcd"));
    EXPECT_EQ(find_image_bytes("docx_image1_abcd"), "foto-original");
    EXPECT_EQ(read_docx_image_bytes(path.string(), "docx_image1_abcd"), "foto-original");
    EXPECT_EQ(read_docx_image_bytes("", "grande"), std::string(2 << 10, 'x'));
    EXPECT_FALSE(read_docx_image_bytes("outro-doc", "grande"));

    std::ofstream(path, std::ios::binary | std::ios::app) << "mudou";  // the file changed since
    EXPECT_FALSE(find_image_bytes("docx_image1_abcd"));
    std::filesystem::remove_all(dir);
    image_cache_reset(100ull << 20);
}

TEST(Pictures, SignaturesAndExtensions) {
    const std::vector<std::pair<std::string, std::optional<std::string_view>>> sniffed = {
        {"\x89PNG", "png"},
        {"\xFF\xD8\xFF\xE0", "jpeg"},
        {"GIF87a", "gif"},
        {"BMxx", "bmp"},
        {std::string("\x01\x00\x00\x00", 4), "emf"},
        {"\xD7\xCD\xC6\x9A", "wmf"},
        {std::string("II*\0", 4), "tiff"},
        {std::string("MM\0*", 4), "tiff"},
        {"RIFF0000WEBP", "webp"},
        {"RIFF0000WAVE", std::nullopt},
        {"\x89PN", std::nullopt},
        {"<svg/>", std::nullopt},
    };
    for (const auto& [bytes, want] : sniffed) EXPECT_EQ(sniff_image_extension(bytes), want) << bytes;
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> extensions = {
        {"word/media/Image1.PNG", "png"}, {"a.b/c", std::nullopt}, {"sem", std::nullopt},
        {"ponto.", std::nullopt},         {"x.jpe-g", std::nullopt}, {"x.TIF2", "tif2"},
    };
    for (const auto& [name, want] : extensions) EXPECT_EQ(lowercase_extension(name), want) << name;
}

}  // namespace
}  // namespace ondrel::docs

#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>

namespace ondrel::docs {
namespace {

// Pictures of 5 x 3 pixels encoded by the libraries themselves, for the decoders' round trip.
std::vector<std::uint8_t> rgb_pixels() {
    std::vector<std::uint8_t> px(5 * 3 * 3);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 17);
    return px;
}

std::string encode_jpeg() {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 5;
    info.image_height = 3;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    auto px = rgb_pixels();
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = px.data() + info.next_scanline * 15;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::string encode_webp() {
    const auto px = rgb_pixels();
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGB(px.data(), 5, 3, 15, &out);
    std::string bytes(reinterpret_cast<char*>(out), size);
    WebPFree(out);
    return bytes;
}

std::string encode_tiff() {
    const auto path = std::filesystem::temp_directory_path() / "ondrel_decode_test.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 5);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 3);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    auto px = rgb_pixels();
    for (std::uint32_t row = 0; row < 3; ++row) TIFFWriteScanline(tiff, px.data() + row * 15, row, 0);
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

TEST(Pictures, EveryDecoderGivesTheSizeAndAPng) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jpeg", encode_jpeg()}, {"webp", encode_webp()}, {"tiff", encode_tiff()}};
    for (const auto& [kind, bytes] : cases) {
        ASSERT_EQ(sniff_image_extension(bytes), kind);
        const auto picture = picture_from_image_bytes(bytes);
        EXPECT_TRUE(picture.decoded) << kind;
        EXPECT_EQ(picture.width_emu, 5 * kEmuPerPixel) << kind;
        EXPECT_EQ(picture.height_emu, 3 * kEmuPerPixel) << kind;
        EXPECT_EQ(sniff_image_extension(picture.bytes), "png") << kind;
        // Cut short, the same bytes never crash a decoder and stay as they are when undecodable.
        const std::string cut = bytes.substr(0, bytes.size() / 2);
        const auto partial = picture_from_image_bytes(cut);
        if (!partial.decoded) {
            EXPECT_EQ(partial.bytes, cut) << kind;
        }
    }
}

}  // namespace
}  // namespace ondrel::docs
