// The sheet store of workbooks read one sheet at a time: puts, gets, freezing idle sheets of other
// workbooks over the limits, thawing them, and what a damaged cold sheet costs.
#include "src/commands/sheets/workbook_cache.hpp"

#include <gtest/gtest.h>

#include "sheets/aba_fria/aba_fria.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "storage/tests/log_capture.hpp"

#include <string>

namespace ondrel::app::sheets_cache {
namespace {

sheets::Sheet store_sheet(const std::string& tag, std::size_t rows = 30) {
    sheets::Sheet sheet;
    sheet.name = tag;
    std::vector<sheets::Row> list(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        list[r].cells.emplace_back(sheets::CellValue::string(tag + "#" + std::to_string(r)));
    }
    sheet.rows = sheets::RowList(std::move(list));
    sheet.rows_loaded = true;
    sheet.print_setup_raw = "<printOptions/>";
    return sheet;
}

std::uint64_t store_counter(WorkbookCache& cache) {
    return cache.with_inner([](CacheInner& inner) { return inner.use_counter; });
}

bool sheet_is_cold(WorkbookCache& cache, const std::string& path, std::uint64_t index) {
    return cache.with_inner([&](CacheInner& inner) {
        auto it = inner.sheet_stores.find(path);
        return it != inner.sheet_stores.end() && it->second.cold_sheets.contains(index);
    });
}

TEST(SheetStore, GetsOfWhatWasNeverPutMissAndStillAdvanceTheCounter) {
    WorkbookCache cache;
    cache.sheet_store_put("a.xlsx", 0, store_sheet("A"));
    const struct {
        const char* path;
        std::uint64_t index;
        bool found;
    } cases[] = {{"a.xlsx", 0, true}, {"a.xlsx", 1, false}, {"b.xlsx", 0, false}, {"A.xlsx", 0, false}};
    for (const auto& c : cases) {
        const std::uint64_t before = store_counter(cache);
        auto got = cache.sheet_store_get(c.path, c.index);
        EXPECT_EQ(got.has_value(), c.found) << c.path << " " << c.index;
        if (got) {
            EXPECT_EQ(**got, store_sheet("A"));
        }
        EXPECT_EQ(store_counter(cache), before + 1) << c.path;
    }
}

TEST(SheetStore, ANinthStoreFreezesTheIdleSheetsOfTheOthersAndKeepsEveryStore) {
    WorkbookCache cache;
    for (int i = 1; i <= 8; ++i) cache.sheet_store_put("w" + std::to_string(i), 0, store_sheet("w" + std::to_string(i)));
    auto held = cache.sheet_store_get("w3", 0);  // a command reads w3's sheet meanwhile
    cache.sheet_store_put("w9", 0, store_sheet("w9"));
    cache.sheet_store_put("w9", 1, store_sheet("w9b"));

    cache.with_inner([](CacheInner& inner) { EXPECT_EQ(inner.sheet_stores.size(), 9u); });
    for (int i = 1; i <= 8; ++i) {
        const std::string path = "w" + std::to_string(i);
        EXPECT_EQ(sheet_is_cold(cache, path, 0), i != 3) << path;
    }
    EXPECT_FALSE(sheet_is_cold(cache, "w9", 0)) << "the put path's own idle sheets stay hot";
    for (int i = 1; i <= 8; ++i) {
        const std::string path = "w" + std::to_string(i);
        auto back = cache.sheet_store_get(path, 0);
        ASSERT_TRUE(back.has_value()) << path;
        EXPECT_EQ(**back, store_sheet(path)) << "thawed whole, raw blocks included: " << path;
        EXPECT_FALSE(sheet_is_cold(cache, path, 0)) << path;
    }
}

TEST(SheetStore, StoreBytesFollowFreezesThawsAndDamagedBlobs) {
    storage::testing::LogCapture::instance();  // logging on before the warning
    WorkbookCache cache(1);  // every put is over the budget
    const sheets::Sheet sheet = store_sheet("frio", 200);
    const std::uint64_t hot = sheets::estimated_sheet_bytes(sheet) + 1'736;
    cache.sheet_store_put("frio.xlsx", 0, sheet);
    cache.with_inner([&](CacheInner& inner) { EXPECT_EQ(inner.sheet_stores.at("frio.xlsx").bytes, hot); });
    cache.sheet_store_put("outro.xlsx", 0, store_sheet("o"));
    const std::uint64_t blob = sheets::congelar_aba(sheet).size();
    cache.with_inner([&](CacheInner& inner) {
        const SheetStore& store = inner.sheet_stores.at("frio.xlsx");
        ASSERT_TRUE(store.cold_sheets.contains(0));
        EXPECT_EQ(store.bytes, blob);
    });

    cache.with_inner([](CacheInner& inner) { inner.sheet_stores.at("frio.xlsx").cold_sheets.at(0)[9] ^= 0xFF; });
    EXPECT_FALSE(cache.sheet_store_get("frio.xlsx", 0).has_value());
    cache.with_inner([](CacheInner& inner) {
        const SheetStore& store = inner.sheet_stores.at("frio.xlsx");
        EXPECT_EQ(store.bytes, 0u);
        EXPECT_TRUE(store.cold_sheets.empty());
    });
    const std::string log = storage::testing::LogCapture::instance().text();
    EXPECT_NE(log.find("XLSX-126: aba fria ilegivel; cai na releitura"), std::string::npos) << log;
    EXPECT_FALSE(cache.sheet_store_get("frio.xlsx", 0).has_value()) << "the damaged sheet is gone";
}

TEST(SheetStore, SideListsStayOnlyWithAStore) {
    WorkbookCache cache;
    const std::vector<sheets::DataTable> tables{{"Plan1", "B2:C5", false, true, "A1", std::nullopt, false, false}};
    cache.sheet_store_set_side("sem-loja.xlsx", 0, tables);
    EXPECT_FALSE(cache.sheet_store_side("sem-loja.xlsx", 0).has_value());
    cache.sheet_store_put("loja.xlsx", 0, store_sheet("L"));
    cache.sheet_store_set_side("loja.xlsx", 0, tables);
    const std::uint64_t before = store_counter(cache);
    EXPECT_EQ(cache.sheet_store_side("loja.xlsx", 0), tables);
    EXPECT_FALSE(cache.sheet_store_side("loja.xlsx", 1).has_value());
    EXPECT_EQ(store_counter(cache), before) << "reading a side list does not stamp the store";
}

}  // namespace
}  // namespace ondrel::app::sheets_cache
