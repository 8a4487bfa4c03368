// Reading and writing an account's stored search folders.
#include <gtest/gtest.h>

#include "serde/serde.hpp"
#include "storage/search_folders.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::storage {
namespace {

TEST(SearchFolderRecords, UnreadableStoredListsAreEmptyAndLogged) {
    testing::LogCapture& log = testing::LogCapture::instance();
    const char* unreadable[] = {
        "não é json",
        R"([{"accountEmail":"a","name":"n","criteria":{"flagged":true,"flagged":false}}])",
        R"([{"accountEmail":"a","name":"n","criteria":{"unread":"true"}}])",
        R"([{"accountEmail":"a","name":"n","criteria":{"dateTo":"2026-01-01T10:00:00"}}])",
        R"([{"id":1.5,"accountEmail":"a","name":"n","criteria":{}}])",
    };
    for (const char* stored : unreadable) {
        EXPECT_TRUE(load_search_folders(std::string(stored)).empty()) << stored;
    }
    EXPECT_NE(log.text().find(
                  "GAP-152: search folders JSON inválido em app_settings, ignorando"),
              std::string::npos);
    EXPECT_TRUE(load_search_folders(std::nullopt).empty());
    EXPECT_TRUE(load_search_folders(std::string(" \n")).empty());
}

TEST(SearchFolderRecords, StoredTextReadsBackTheSameFolders) {
    const auto folders = load_search_folders(std::string(
        R"([{"accountEmail":"a","name":"n","criteria":["x",null,null,true],"outra":[1,{}]},)"
        R"({"id":3,"accountEmail":"a","name":"d","criteria":{"fromContains":"","dateFrom":"2026-05-01T00:00:00-03:00"}}])"));
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].id, 0);
    EXPECT_EQ(folders[0].criteria.from_contains, "x");
    EXPECT_TRUE(folders[0].criteria.unread);
    EXPECT_FALSE(folders[0].criteria.flagged);
    const std::string written = serde::to_json(folders);
    EXPECT_EQ(written,
              R"([{"id":0,"accountEmail":"a","name":"n","criteria":{"fromContains":"x","unread":true}},)"
              R"({"id":3,"accountEmail":"a","name":"d","criteria":{"fromContains":"","dateFrom":"2026-05-01T03:00:00Z"}}])");
    EXPECT_EQ(load_search_folders(written), folders);
    EXPECT_EQ(search_folders_key("Ána@X.test"), "mail.searchfolders.ána@x.test");
}

}  // namespace
}  // namespace ondrel::storage
