// The three document caches: capacity, recency, copies on save under a new name, open warnings and
// the refresh after a save.
#include <gtest/gtest.h>

#include "docs/caches/document_caches.hpp"

namespace ondrel::docs::caches {
namespace {

std::string key(int n) { return "/docs/d" + std::to_string(n) + ".docx"; }

TEST(DocumentCaches, CapEvictsTheLeastRecentlyUsedDocumentOnly) {
    clear_document_caches();
    for (int i = 0; i < 32; ++i) insert_preserved(key(i), {{"e", std::to_string(i)}}, "sha" + std::to_string(i));
    ASSERT_TRUE(lookup_preserved(key(0)));  // now the most recently used
    insert_preserved(key(5), {{"e", "again"}}, "sha5b");
    EXPECT_EQ(preserved_cache_size(), 32U);
    insert_preserved(key(32), {{"e", "new"}}, "sha32");
    EXPECT_EQ(preserved_cache_size(), 32U);
    EXPECT_TRUE(lookup_preserved(key(0)));
    EXPECT_FALSE(lookup_preserved(key(1)));
    EXPECT_EQ(lookup_preserved(key(5)), (PreservedEntries{{"e", "again"}}));
    EXPECT_EQ(preserved_source_sha256(key(5)), "sha5b");
}

TEST(DocumentCaches, MoveCopiesEachCacheIndependently) {
    clear_document_caches();
    move_document_caches("/a/none.docx", "/a/other.docx");
    EXPECT_FALSE(lookup_preserved("/a/other.docx"));
    insert_preserved("/a/src.docx", {{"word/vbaProject.bin", "vba"}}, "s");
    insert_snapshot("/a/src.docx", HeaderFooterSnapshot{.watermark = "RASCUNHO"}, "s");
    insert_open_warnings("/a/src.docx", {{"k", "d", std::nullopt}}, "s");
    move_document_caches("/a/src.docx", "/a/dst.docx");
    EXPECT_EQ(lookup_preserved("/a/dst.docx"), lookup_preserved("/a/src.docx"));
    EXPECT_EQ(lookup_snapshot("/a/dst.docx")->watermark, "RASCUNHO");
    EXPECT_EQ(lookup_open_warnings("/a/dst.docx")->size(), 1U);
    insert_preserved("/a/dst.docx", {}, "t");
    EXPECT_EQ(lookup_preserved("/a/src.docx"), (PreservedEntries{{"word/vbaProject.bin", "vba"}}));
}

TEST(DocumentCaches, OpenWarningsFollowTheLastSuccessfulOpen) {
    clear_document_caches();
    const std::vector<FidelityWarning> lost = {{"k", "d", std::nullopt}};
    store_open_warnings("/w.docx", true, lost);
    store_open_warnings("/w.docx", false, {});
    EXPECT_EQ(lookup_open_warnings("/w.docx"), lost);
    store_open_warnings("/w.docx", true, {});
    EXPECT_FALSE(lookup_open_warnings("/w.docx"));
}

TEST(DocumentCaches, RefreshTakesTheVariantPartsASaveWrote) {
    clear_document_caches();
    const std::string path = "/r.docx";
    insert_snapshot(path, HeaderFooterSnapshot{.parts = {{"word/header9.xml", "old", "first", true}}}, "s");
    const auto written = [] {
        VariantPartsWritten parts;
        parts.parts.push_back({.blocks = {Block{Paragraph{}}}, .part_name = "word/header2.xml", .bytes = "<hdr/>",
                               .media = {{"word/media/h.png", "png"}}, .variant = "first", .is_header = true});
        return parts;
    };
    // An empty preserved set leaves both caches as they were.
    insert_preserved(path, {}, "s");
    set_variant_parts_written(written());
    refresh_caches_after_save(path);
    EXPECT_EQ(lookup_snapshot(path)->parts.size(), 1U);
    EXPECT_FALSE(take_variant_parts_written());

    insert_preserved(path, {{"word/_rels/header2.xml.rels", "stale"}, {"word/x.xml", "x"}}, "s");
    set_variant_parts_written(written());
    refresh_caches_after_save(path);
    EXPECT_EQ(lookup_preserved(path), (PreservedEntries{{"word/header2.xml", "<hdr/>"},
                                                        {"word/media/h.png", "png"},
                                                        {"word/x.xml", "x"}}));
    const auto snapshot = lookup_snapshot(path);
    ASSERT_EQ(snapshot->parts.size(), 1U);
    EXPECT_EQ(snapshot->parts[0], (SnapshotPart{"word/header2.xml", "<hdr/>", "first", true}));
    EXPECT_EQ(snapshot->header_variants.first.size(), 1U);
}

}  // namespace
}  // namespace ondrel::docs::caches
