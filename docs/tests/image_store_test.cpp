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
