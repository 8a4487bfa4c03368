// The presentation image stores: the byte-capped cache per (path, id) with its recency order,
// the pinned store behind it, and what a poisoned lock leaves working.
#include <gtest/gtest.h>

#include <stdexcept>

#include "slides/image_cache.hpp"
#include "slides/tests/poisoned_lock.hpp"

namespace ondrel::slides {
namespace {

std::string bytes_of(std::size_t size, char fill) { return std::string(size, fill); }

using test::poison;

std::uint64_t bytes_used(ImageStores& stores) { return (*stores.cache().lock())->bytes_used(); }
std::size_t entries(ImageStores& stores) { return (*stores.cache().lock())->size(); }

bool cached(ImageStores& stores, const std::string& presentation, const std::string& id) {
    return (*stores.cache().lock())->get(ImageKey{presentation, id}) != nullptr;
}

TEST(ImageStores, PopulateReplacesAPresentationsEntriesAndKeepsOthers) {
    ImageStores stores(100);
    stores.populate("/a.pptx", {{"1", bytes_of(10, 'a')}, {"2", bytes_of(10, 'b')}});
    stores.populate("/b.pptx", {{"1", bytes_of(10, 'c')}});
    EXPECT_EQ(stores.get_cached("/a.pptx", "1"), bytes_of(10, 'a'));
    EXPECT_EQ(stores.get_cached("/b.pptx", "1"), bytes_of(10, 'c'));

    // Populating again drops ids the new map lacks; an empty map removes them all.
    stores.populate("/a.pptx", {{"3", bytes_of(5, 'd')}});
    EXPECT_FALSE(stores.get_cached("/a.pptx", "1").has_value());
    EXPECT_EQ(stores.get_cached("/a.pptx", "3"), bytes_of(5, 'd'));
    EXPECT_EQ(bytes_used(stores), 15u);
    stores.populate("/a.pptx", {});
    EXPECT_EQ(entries(stores), 1u);
    EXPECT_EQ(bytes_used(stores), 10u);
    EXPECT_EQ(stores.get_cached("/b.pptx", "1"), bytes_of(10, 'c'));
}

TEST(ImageStores, PopulatingBeyondTheCapEvictsOthersFirstThenItsOwnFirstImages) {
    ImageStores stores(30);
    stores.populate("/old.pptx", {{"x", bytes_of(10, 'x')}, {"y", bytes_of(10, 'y')}});
    stores.populate("/new.pptx", {{"1", bytes_of(10, '1')},
                                  {"2", bytes_of(10, '2')},
                                  {"3", bytes_of(10, '3')},
                                  {"4", bytes_of(10, '4')}});
    EXPECT_EQ(entries(stores), 3u);
    EXPECT_EQ(bytes_used(stores), 30u);
    for (const auto& [presentation, id] : {std::pair{"/old.pptx", "x"}, {"/old.pptx", "y"},
                                           {"/new.pptx", "1"}}) {
        EXPECT_FALSE(cached(stores, presentation, id)) << presentation << " " << id;
    }
}

TEST(ImageStores, ALookupMakesAnEntryTheMostRecentlyUsed) {
    ImageStores stores(30);
    stores.populate("/a.pptx", {{"x", bytes_of(10, 'x')}, {"y", bytes_of(10, 'y')}});
    EXPECT_TRUE(stores.get_cached("/a.pptx", "x").has_value());  // y is now the oldest
    stores.populate("/b.pptx", {{"1", bytes_of(15, '1')}});
    EXPECT_FALSE(cached(stores, "/a.pptx", "y"));
    EXPECT_TRUE(cached(stores, "/a.pptx", "x"));
    EXPECT_EQ(bytes_used(stores), 25u);
}

TEST(ImageStores, AnImageLargerThanTheCapEmptiesTheCacheAndStays) {
    ImageStores stores(30);
    stores.populate("/a.pptx", {{"1", bytes_of(10, 'a')}, {"2", bytes_of(10, 'b')}});
    stores.populate("/big.pptx", {{"huge", bytes_of(40, 'h')}});
    EXPECT_EQ(entries(stores), 1u);
    EXPECT_EQ(bytes_used(stores), 40u);  // above the cap until the next insertion
    EXPECT_EQ(stores.get_cached("/big.pptx", "huge"), bytes_of(40, 'h'));
    stores.populate("/c.pptx", {{"1", bytes_of(1, 'c')}});
    EXPECT_EQ(entries(stores), 1u);
    EXPECT_EQ(bytes_used(stores), 1u);
}

TEST(ImageStores, PinnedBytesAnswerMissesOfTheCache) {
    ImageStores stores(15);
    ASSERT_TRUE(stores.pin_and_cache(ImageKey{"/a.pptx", "p"}, bytes_of(10, 'p')));
    ASSERT_TRUE(stores.pin_and_cache(ImageKey{"/a.pptx", "p"}, bytes_of(10, 'q')));  // replaces
    EXPECT_EQ(entries(stores), 1u);
    EXPECT_EQ(bytes_used(stores), 10u);
    EXPECT_EQ(stores.get_pinned("/a.pptx", "p"), bytes_of(10, 'q'));

    // Evicted from the cache, the bytes still come from the pinned store.
    stores.populate("/b.pptx", {{"b", bytes_of(10, 'b')}});
    EXPECT_FALSE(cached(stores, "/a.pptx", "p"));
    EXPECT_EQ(stores.get_cached("/a.pptx", "p"), bytes_of(10, 'q'));

    // Another path misses the cache; the pinned store answers only under the empty key.
    EXPECT_FALSE(stores.get_cached("/other.pptx", "b").has_value());
    ASSERT_TRUE(stores.pin_and_cache(ImageKey{"", "shared"}, "s"));
    EXPECT_EQ(stores.get_pinned("/never/used.pptx", "shared"), "s");
    EXPECT_FALSE(stores.get_pinned("/a.pptx", "missing").has_value());
}

TEST(ImageStores, APoisonedCacheLeavesThePinnedStoreWorking) {
    ImageStores stores(100);
    ASSERT_TRUE(stores.pin_and_cache(ImageKey{"/a.pptx", "p"}, "pinned"));
    poison(stores.cache());
    stores.populate("/a.pptx", {{"n", "new"}});  // stores nothing
    EXPECT_FALSE(stores.get_cached("/a.pptx", "n").has_value());
    EXPECT_EQ(stores.get_cached("/a.pptx", "p"), "pinned");
    EXPECT_FALSE(stores.pin_and_cache(ImageKey{"/a.pptx", "q"}, "later"));
    EXPECT_EQ(stores.get_pinned("/a.pptx", "q"), "later");  // the pinned entry stays
}

TEST(ImageStores, APoisonedPinnedStoreStoresNothingAnywhere) {
    ImageStores stores(100);
    poison(stores.pinned());
    EXPECT_FALSE(stores.pin_and_cache(ImageKey{"/a.pptx", "p"}, "bytes"));
    EXPECT_FALSE(cached(stores, "/a.pptx", "p"));
    EXPECT_FALSE(stores.get_pinned("/a.pptx", "p").has_value());
    stores.populate("/a.pptx", {{"c", "cached"}});
    EXPECT_EQ(stores.get_cached("/a.pptx", "c"), "cached");
    EXPECT_FALSE(stores.get_cached("/a.pptx", "x").has_value());
}

TEST(ImageStores, ProcessWideEntryPointsKeyByThePathText) {
    EXPECT_EQ(presentation_key("/tmp/apresentação.pptx"), "/tmp/apresentação.pptx");
    EXPECT_EQ(presentation_key(std::filesystem::path("/tmp/\xff.pptx")), "/tmp/\uFFFD.pptx");
    populate_pptx_image_cache("/tmp/process-wide.pptx", {{"id", "bytes"}});
    EXPECT_EQ(get_cached_pptx_image("/tmp/process-wide.pptx", "id"), "bytes");
    EXPECT_FALSE(get_cached_pptx_image("/tmp/other.pptx", "id").has_value());
    ASSERT_TRUE(pin_and_cache_pptx_bytes(ImageKey{"", "theme-image"}, "theme"));
    EXPECT_EQ(get_pinned_bytes("/tmp/any.pptx", "theme-image"), "theme");
}

}  // namespace
}  // namespace ondrel::slides
