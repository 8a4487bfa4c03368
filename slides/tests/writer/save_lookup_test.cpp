// The bytes of a save by content id: the image stores under the presentation's key and the empty
// key, then the opened package by the content of its entries.
#include <gtest/gtest.h>

#include "slides/reader/relationships.hpp"
#include "slides/tests/reader/package_fixture.hpp"
#include "slides/writer/pptx_writer.hpp"

namespace ondrel::slides {
namespace {

TEST(SaveLookup, StoresFirstThenTheOpenedPackageByContent) {
    ImageStores stores(1 << 20);
    stores.populate("/deck.pptx", {{"cached", "from the cache"}});
    ASSERT_TRUE(stores.pin_and_cache({"", "theme"}, "from a built-in theme"));
    const std::string media = "media bytes";
    const std::string xml_only = "<only in xml/>";
    SaveSource source{.path = "/deck.pptx",
                      .opened = std::make_shared<const std::string>(test::package_bytes_of({
                          {"ppt/media/first.mp4", media},
                          {"ppt/media/second.mp4", media},
                          {"ppt/slides/slide1.XML", xml_only},
                          {"ppt/media/other.png", "other"},
                      })),
                      .index = std::nullopt,
                      .archive = std::nullopt};
    struct Case {
        std::string id;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"cached", "from the cache"},
        {"theme", "from a built-in theme"},
        {short_sha256_hex(media), media},
        {short_sha256_hex("other"), "other"},
        {short_sha256_hex(xml_only), std::nullopt},
        {"unknown", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup_save_bytes(stores, source, c.id), c.bytes) << c.id;
    ASSERT_TRUE(source.index.has_value());
    EXPECT_EQ(source.index->at(short_sha256_hex(media)), "ppt/media/first.mp4");

    SaveSource unsaved{.path = "", .opened = nullptr, .index = std::nullopt, .archive = std::nullopt};
    EXPECT_EQ(lookup_save_bytes(stores, unsaved, short_sha256_hex(media)), std::nullopt);
    EXPECT_EQ(save_bytes_lookup(stores, unsaved)("theme"), "from a built-in theme");
}

TEST(SaveLookup, IndexOfAnUnchangedFileIsKeptAndAStaleOneRebuilt) {
    ImageStores stores(1 << 20);
    const std::string key = "/kept.pptx\n100\n7";
    const auto source_of = [&](const std::string& picture) {
        return SaveSource{.path = "/kept.pptx",
                          .opened = std::make_shared<const std::string>(
                              test::package_bytes_of({{"ppt/media/image1.png", picture}})),
                          .index = std::nullopt,
                          .archive = std::nullopt,
                          .index_key = key};
    };
    SaveSource first = source_of("first picture");
    EXPECT_EQ(lookup_save_bytes(stores, first, short_sha256_hex("first picture")), "first picture");
    EXPECT_FALSE(first.index_kept);

    SaveSource again = source_of("first picture");
    EXPECT_EQ(lookup_save_bytes(stores, again, short_sha256_hex("first picture")), "first picture");
    EXPECT_TRUE(again.index_kept);

    // The same key over other bytes (rewritten with the same size and time): the kept index
    // would give the old id the new picture; it is rebuilt instead.
    SaveSource rewritten = source_of("other picture");
    EXPECT_EQ(lookup_save_bytes(stores, rewritten, short_sha256_hex("first picture")), std::nullopt);
    EXPECT_FALSE(rewritten.index_kept);
    SaveSource rewritten_again = source_of("other picture");
    EXPECT_EQ(lookup_save_bytes(stores, rewritten_again, short_sha256_hex("other picture")), "other picture");
}

}  // namespace
}  // namespace ondrel::slides
