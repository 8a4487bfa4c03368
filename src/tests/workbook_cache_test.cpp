// The workbook cache over workbooks built here: lookups, replacement, freezing to cold form and
// thawing back, the limits, and what closing a path leaves behind.
#include "src/commands/sheets/workbook_cache.hpp"

#include <gtest/gtest.h>

#include "sheets/api/memory_estimate.hpp"

#include <string>

namespace ondrel::app::sheets_cache {
namespace {

using sheets::CellValue;
using sheets::Workbook;

// A workbook of `sheet_count` sheets whose cells say which workbook and sheet they belong to.
Workbook tagged_workbook(const std::string& tag, std::size_t sheet_count = 2, std::size_t rows = 40) {
    Workbook wb;
    for (std::size_t s = 0; s < sheet_count; ++s) {
        sheets::Sheet sheet;
        sheet.name = "Aba" + std::to_string(s + 1);
        std::vector<sheets::Row> list(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            list[r].cells.emplace_back(CellValue::string(tag + "/" + std::to_string(s) + "/" + std::to_string(r)));
            list[r].cells.emplace_back(CellValue::number(static_cast<double>(r) * 1.5));
        }
        sheet.rows = sheets::RowList(std::move(list));
        sheet.rows_loaded = true;
        wb.sheets.push_back(std::move(sheet));
    }
    return wb;
}

bool same_rows(const Workbook& a, const Workbook& b) {
    if (a.sheets.size() != b.sheets.size()) return false;
    for (std::size_t i = 0; i < a.sheets.size(); ++i) {
        if (!(a.sheets[i].rows == b.sheets[i].rows)) return false;
    }
    return true;
}

std::uint64_t counter(WorkbookCache& cache) {
    return cache.with_inner([](CacheInner& inner) { return inner.use_counter; });
}

std::size_t cold_count(WorkbookCache& cache) {
    return cache.with_inner([](CacheInner& inner) { return inner.cold_workbooks.size(); });
}

bool is_cold(WorkbookCache& cache, const std::string& path) {
    return cache.with_inner([&](CacheInner& inner) { return inner.cold_workbooks.contains(path); });
}

TEST(WorkbookCache, PathsAreKeysByteForByteAndEveryGetAdvancesTheCounter) {
    WorkbookCache cache;
    cache.insert(CacheKind::hot, "/dados/Vendas.xlsx", tagged_workbook("v"));
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"/dados/Vendas.xlsx", true},   {"/dados/vendas.xlsx", false}, {"\\dados\\Vendas.xlsx", false},
        {"/dados//Vendas.xlsx", false}, {"dados/Vendas.xlsx", false},  {"/nunca/aberto.xlsx", false},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = counter(cache);
        EXPECT_EQ(cache.get(c.path).has_value(), c.found) << c.path;
        EXPECT_EQ(counter(cache), before + 1) << c.path;
    }
}

TEST(WorkbookCache, InsertingAPathAgainReplacesItsWorkbookAndResetsItsNames) {
    WorkbookCache cache;
    Workbook first = tagged_workbook("antigo");
    first.named_ranges = sheets::make_named_ranges({{"Total", "=Aba1!$B$1", std::nullopt, false, ""}});
    cache.insert(CacheKind::hot, "a.xlsx", first);
    auto held = cache.get("a.xlsx");
    ASSERT_TRUE(held.has_value());
    cache.with_inner([](CacheInner& inner) {
        auto& slot = inner.named_ranges.at("a.xlsx");
        slot.generation = 7;
        slot.current = sheets::make_named_ranges({{"Outro", "=1", std::nullopt, false, ""}});
    });

    cache.insert(CacheKind::hot, "a.xlsx", tagged_workbook("novo"));
    auto now = cache.get("a.xlsx");
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(same_rows(**now, tagged_workbook("novo")));
    EXPECT_TRUE(same_rows(**held, first)) << "a command's handle keeps the workbook it took";
    EXPECT_EQ(held->use_count(), 1) << "the cache released its reference to the replaced workbook";
    cache.with_inner([](CacheInner& inner) {
        const auto& slot = inner.named_ranges.at("a.xlsx");
        EXPECT_EQ(slot.generation, 0u);
        EXPECT_TRUE(slot.current->empty());
        ASSERT_NE(slot.base, nullptr);
        EXPECT_TRUE(slot.base->empty());
    });
}

TEST(WorkbookCache, ANinthWorkbookFreezesTheIdleOnesAndTheySurviveTheThaw) {
    WorkbookCache cache;
    for (int i = 1; i <= 8; ++i) cache.insert(CacheKind::hot, "w" + std::to_string(i), tagged_workbook("w" + std::to_string(i)));
    EXPECT_EQ(cold_count(cache), 0u) << "eight workbooks are within the limits";

    cache.insert(CacheKind::hot, "w9", tagged_workbook("w9"));
    // Every idle workbook froze; the new one stays hot, and the oldest cold copy went to bring
    // the count back to eight.
    cache.with_inner([](CacheInner& inner) {
        EXPECT_EQ(inner.workbooks.size(), 1u);
        EXPECT_TRUE(inner.workbooks.contains("w9"));
        EXPECT_EQ(inner.cold_workbooks.size(), 7u);
        EXPECT_FALSE(inner.cold_workbooks.contains("w1"));
        for (const auto& [path, cold] : inner.cold_workbooks) {
            for (const auto& sheet : cold.workbook.sheets) EXPECT_TRUE(sheet.rows.empty()) << path;
            EXPECT_EQ(cold.frozen_rows.size(), cold.workbook.sheets.size()) << path;
        }
    });
    EXPECT_FALSE(cache.get("w1").has_value()) << "a dropped workbook is read again from its file";
    for (int i = 2; i <= 8; ++i) {
        const std::string path = "w" + std::to_string(i);
        const std::uint64_t stamp = counter(cache) + 1;
        auto thawed = cache.get(path);
        ASSERT_TRUE(thawed.has_value()) << path;
        EXPECT_TRUE(same_rows(**thawed, tagged_workbook(path))) << path;
        EXPECT_FALSE(is_cold(cache, path)) << path;
        cache.with_inner([&](CacheInner& inner) {
            const auto& slot = inner.workbooks.at(path);
            EXPECT_EQ(slot.last_use, stamp) << path;
            EXPECT_EQ(slot.opening_snapshot, nullptr) << path;
        });
    }
}

TEST(WorkbookCache, AWorkbookInUseIsNeverFrozen) {
    WorkbookCache cache;
    for (int i = 1; i <= 8; ++i) cache.insert(CacheKind::hot, "w" + std::to_string(i), tagged_workbook("w" + std::to_string(i)));
    auto in_use = cache.get("w1");
    ASSERT_TRUE(in_use.has_value());
    cache.insert(CacheKind::hot, "w9", tagged_workbook("w9"));
    EXPECT_FALSE(is_cold(cache, "w1"));
    EXPECT_TRUE(same_rows(**in_use, tagged_workbook("w1"))) << "no rows were swapped out under the command";
}

TEST(WorkbookCache, TheSheetInViewOfTheInsertedPathStaysHotInsideItsColdCopy) {
    const struct {
        const char* name;
        std::uint64_t sheet_in_view;
        bool kept;
    } cases[] = {{"second sheet in view", 1, true}, {"index past the last sheet", 5, false}};
    for (const auto& c : cases) {
        WorkbookCache cache(1);  // every byte is over the budget
        cache.set_sheet_in_view("visto", c.sheet_in_view);
        cache.insert(CacheKind::hot, "visto", tagged_workbook("visto", 3));
        cache.with_inner([&](CacheInner& inner) {
            ASSERT_TRUE(inner.cold_workbooks.contains("visto")) << c.name;
            const auto& cold = inner.cold_workbooks.at("visto");
            for (std::size_t j = 0; j < 3; ++j) {
                const bool hot = c.kept && j == c.sheet_in_view;
                EXPECT_EQ(cold.frozen_rows[j].has_value(), !hot) << c.name << " sheet " << j;
                EXPECT_EQ(cold.workbook.sheets[j].rows.empty(), !hot) << c.name << " sheet " << j;
            }
        });
        auto back = cache.get("visto");
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_TRUE(same_rows(**back, tagged_workbook("visto", 3))) << c.name;
    }
}

TEST(WorkbookCache, WithoutASheetInViewTheInsertedWorkbookStaysHotOverTheBudget) {
    WorkbookCache cache(1);
    cache.insert(CacheKind::hot, "sozinho", tagged_workbook("s"));
    cache.insert(CacheKind::hot, "outro", tagged_workbook("o"));
    EXPECT_FALSE(is_cold(cache, "outro"));
    EXPECT_TRUE(cache.get("outro").has_value());
    EXPECT_FALSE(cache.get("sozinho").has_value()) << "the older workbook was frozen, then dropped";
}

TEST(WorkbookCache, ABudgetExactlyMetFreezesNothing) {
    std::uint64_t total = 0;
    for (int i = 1; i <= 8; ++i) total += sheets::estimated_workbook_bytes(tagged_workbook("w" + std::to_string(i)));
    const struct {
        std::uint64_t budget;
        bool freezes;
    } cases[] = {{total, false}, {total - 1, true}};
    for (const auto& c : cases) {
        WorkbookCache cache(c.budget);
        for (int i = 1; i <= 8; ++i) cache.insert(CacheKind::hot, "w" + std::to_string(i), tagged_workbook("w" + std::to_string(i)));
        EXPECT_EQ(cold_count(cache) > 0, c.freezes) << c.budget;
    }
}

TEST(WorkbookCache, AnUnreadableColdCopyIsDiscardedAndTheGetMisses) {
    const struct {
        const char* name;
        void (*damage)(ColdWorkbook&);
    } cases[] = {
        {"corrupt first blob", [](ColdWorkbook& c) { (*c.frozen_rows[0])[0] ^= 0xFF; }},
        {"corrupt last blob", [](ColdWorkbook& c) { c.frozen_rows.back()->resize(10); }},
        {"blob count differs", [](ColdWorkbook& c) { c.frozen_rows.pop_back(); }},
    };
    for (const auto& c : cases) {
        WorkbookCache cache;
        cache.insert(CacheKind::hot, "frio", tagged_workbook("f"));
        cache.with_inner([&](CacheInner& inner) {
            freeze_workbook(inner, "frio", "outro");
            c.damage(inner.cold_workbooks.at("frio"));
        });
        EXPECT_FALSE(cache.get("frio").has_value()) << c.name;
        EXPECT_FALSE(is_cold(cache, "frio")) << c.name;
        EXPECT_FALSE(cache.get("frio").has_value()) << c.name;
    }
}

TEST(WorkbookCache, AnOlderColdCopyNeverComesBackOverANewerWorkbook) {
    const struct {
        const char* name;
        void (*after_freeze)(WorkbookCache&);
        bool found;
    } cases[] = {
        {"inserted again", [](WorkbookCache& c) { c.insert(CacheKind::hot, "p.xlsx", tagged_workbook("novo")); }, true},
        {"closed", [](WorkbookCache& c) { c.remove("p.xlsx"); }, false},
    };
    for (const auto& c : cases) {
        WorkbookCache cache;
        cache.insert(CacheKind::hot, "p.xlsx", tagged_workbook("velho"));
        cache.set_sheet_in_view("p.xlsx", 0);
        cache.with_inner([](CacheInner& inner) {
            freeze_workbook(inner, "p.xlsx", "outro");
            inner.parse_started.insert("p.xlsx");
        });
        c.after_freeze(cache);
        cache.with_inner([&](CacheInner& inner) { EXPECT_FALSE(inner.parse_started.contains("p.xlsx")) << c.name; });
        auto now = cache.get("p.xlsx");
        EXPECT_EQ(now.has_value(), c.found) << c.name;
        if (now) {
            EXPECT_TRUE(same_rows(**now, tagged_workbook("novo"))) << c.name;
        }
    }
}

TEST(WorkbookCache, ClosingDropsEveryTraceOfThePathAndNothingElse) {
    WorkbookCache cache;
    cache.insert(CacheKind::hot, "a.xlsx", tagged_workbook("a"));
    cache.insert(CacheKind::opening_snapshot, "a.xlsx", tagged_workbook("a", 2, 0));
    cache.insert(CacheKind::hot, "b.xlsx", tagged_workbook("b"));
    cache.set_sheet_in_view("a.xlsx", 1);
    auto lock = cache.path_lock("a.xlsx");
    cache.with_inner([](CacheInner& inner) {
        inner.donors["a.xlsx"] = DonorSlot{tagged_workbook("d"), 1, 1};
        inner.sources["a.xlsx"] = SourceSlot{std::make_shared<const std::string>(3, '\0'), 1, 3};
        inner.parse_started.insert("a.xlsx");
        inner.parse_threads["a.xlsx"] = ParseThread{std::make_shared<const bool>(true)};
    });
    cache.sheet_store_put("a.xlsx", 0, sheets::Sheet{});
    cache.sheet_store_put("b.xlsx", 0, sheets::Sheet{});

    cache.remove("a.xlsx");
    cache.remove("nunca-aberto.xlsx");
    cache.with_inner([](CacheInner& inner) {
        EXPECT_FALSE(inner.workbooks.contains("a.xlsx"));
        EXPECT_FALSE(inner.opening_snapshots.contains("a.xlsx"));
        EXPECT_FALSE(inner.donors.contains("a.xlsx"));
        EXPECT_FALSE(inner.named_ranges.contains("a.xlsx"));
        EXPECT_FALSE(inner.sources.contains("a.xlsx"));
        EXPECT_FALSE(inner.path_locks.contains("a.xlsx"));
        EXPECT_FALSE(inner.sheet_in_view.contains("a.xlsx"));
        EXPECT_FALSE(inner.parse_started.contains("a.xlsx"));
        EXPECT_FALSE(inner.sheet_stores.contains("a.xlsx"));
        EXPECT_FALSE(inner.parse_threads.contains("a.xlsx"));
        EXPECT_TRUE(inner.sheet_stores.contains("b.xlsx"));
        EXPECT_TRUE(inner.workbooks.contains("b.xlsx"));
        EXPECT_TRUE(inner.named_ranges.contains("b.xlsx"));
    });
    EXPECT_FALSE(cache.get_for_save("a.xlsx").has_value());
}

TEST(WorkbookCache, SaveFallsBackToTheOpeningSnapshotAndADonorAfterCloseIsDropped) {
    WorkbookCache cache;
    cache.insert(CacheKind::opening_snapshot, "s.xlsx", tagged_workbook("snap", 1, 0));
    EXPECT_FALSE(cache.get("s.xlsx").has_value());
    auto for_save = cache.get_for_save("s.xlsx");
    ASSERT_TRUE(for_save.has_value());
    EXPECT_EQ((*for_save)->sheets.size(), 1u);

    cache.with_inner([](CacheInner& inner) { inner.donors["s.xlsx"] = DonorSlot{std::nullopt, 1, 0}; });
    cache.donor_put_back("s.xlsx", tagged_workbook("d1"));
    cache.with_inner([](CacheInner& inner) { EXPECT_TRUE(inner.donors.at("s.xlsx").donor.has_value()); });
    cache.remove("s.xlsx");
    cache.donor_put_back("s.xlsx", tagged_workbook("d2"));
    cache.with_inner([](CacheInner& inner) { EXPECT_FALSE(inner.donors.contains("s.xlsx")); });
}

}  // namespace
}  // namespace ondrel::app::sheets_cache
