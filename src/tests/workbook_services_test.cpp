// The open services, the lazy sheet reads with the background parse, and the cell readers, over
// .xlsx files written here and a cache built in each test. Background jobs are queued by the test
// and run when it says, so each state of a parse (queued, finished, failed) is met on purpose.
#include "src/commands/sheets/background_parse.hpp"
#include "src/commands/sheets/cell_readers.hpp"
#include "src/commands/sheets/open_services.hpp"

#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/save.hpp"
#include "storage/database.hpp"
#include "storage/tests/log_capture.hpp"

#include <fstream>
#include <future>
#include <limits>
#include <string>

namespace ondrel::app::sheets_cache {
namespace {

// Jobs kept until the test runs them; a refusing spawner stands for a system without threads.
struct HeldJobs {
    std::vector<ParseJob> jobs;
    bool refuse = false;
    ParseSpawner spawner() {
        return [this](ParseJob job) -> std::expected<void, std::string> {
            if (refuse) return std::unexpected(std::string("Resource temporarily unavailable"));
            jobs.push_back(std::move(job));
            return {};
        };
    }
    void run_all() {
        auto now = std::move(jobs);
        jobs.clear();
        for (auto& job : now) job();
    }
};

// Sheet s holds rows x 3 cells "s:r:c"; the last sheet holds 3 rows, the others `rows`.
sheets::Workbook services_workbook(std::size_t sheet_count, std::size_t rows) {
    sheets::Workbook wb = sheets::default_workbook();
    for (std::size_t s = 0; s < sheet_count; ++s) {
        sheets::Sheet sheet = sheets::new_sheet("Aba" + std::to_string(s + 1));
        const std::size_t n = s + 1 == sheet_count ? 3 : rows;
        std::vector<sheets::Row> list(n);
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t c = 0; c < 3; ++c) {
                list[r].cells.emplace_back(sheets::CellValue::string(std::to_string(s) + ":" + std::to_string(r) + ":" +
                                                                     std::to_string(c)));
            }
        }
        sheet.rows = sheets::RowList(std::move(list));
        sheet.max_col = 3;
        wb.sheets.push_back(std::move(sheet));
    }
    return wb;
}

std::string cell_text(const sheets::Sheet& sheet, std::size_t r, std::size_t c) {
    const auto& cell = sheet.rows->at(r).cells.at(c);
    return cell.value.is_string() ? cell.value.text() : std::string("(não texto)");
}

class WorkbookServices : public ::testing::Test {
public:
    WorkbookServices() : db_(std::move(*storage::open_database(dir_ / "app"))) {
        storage::testing::LogCapture::instance();  // logging on before the first event
    }

    std::string write_file(const std::string& name, const sheets::Workbook& wb) {
        const auto path = dir_ / name;
        auto bytes = sheets::api::serialize_xlsx_for_autosave(wb);
        EXPECT_TRUE(bytes.has_value());
        std::ofstream(path, std::ios::binary) << (bytes ? *bytes : std::string());
        return path.string();
    }
    std::string write_text(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    bool cached_whole(const std::string& path) {
        return cache_.with_inner([&](CacheInner& inner) { return inner.workbooks.contains(path); });
    }
    bool has_store(const std::string& path) {
        return cache_.with_inner([&](CacheInner& inner) { return inner.sheet_stores.contains(path); });
    }
    bool has_source(const std::string& path) {
        return cache_.with_inner([&](CacheInner& inner) { return inner.sources.contains(path); });
    }

    ondrel::testing::TempDir dir_;
    storage::sqlite::Connection db_;
    WorkbookCache cache_;
    HeldJobs held_;
};

TEST_F(WorkbookServices, EachOpenLeavesWhatLaterCommandsNeed) {
    const std::string path = write_file("tres.xlsx", services_workbook(3, 10));

    auto whole = open_xlsx_into_cache(path, db_, cache_);
    ASSERT_TRUE(whole.has_value()) << whole.error();
    EXPECT_EQ(whole->sheets.size(), 3u);
    EXPECT_EQ(whole->sheets[1].rows.size(), 10u);
    cache_.with_inner([&](CacheInner& inner) {
        ASSERT_TRUE(inner.workbooks.contains(path));
        EXPECT_NE(inner.workbooks.at(path).opening_snapshot, nullptr);
        ASSERT_TRUE(inner.opening_snapshots.contains(path));
        for (const auto& sheet : inner.opening_snapshots.at(path).workbook->sheets) {
            EXPECT_TRUE(sheet.rows.empty());
            EXPECT_FALSE(sheet.rows_loaded);
        }
        EXPECT_EQ(inner.workbooks.at(path).workbook->sheets[2].rows.size(), 3u) << "the cached copy keeps its rows";
    });

    WorkbookCache meta_cache;
    auto meta = open_xlsx_meta_into_cache(path, db_, meta_cache);
    ASSERT_TRUE(meta.has_value()) << meta.error();
    EXPECT_EQ(meta->sheets[0].rows.size(), 10u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(meta->sheets[i].rows.empty()) << i;
        EXPECT_FALSE(meta->sheets[i].rows_loaded) << i;
    }
    meta_cache.with_inner([&](CacheInner& inner) {
        ASSERT_TRUE(inner.workbooks.contains(path));
        EXPECT_EQ(inner.workbooks.at(path).workbook->sheets[1].rows.size(), 10u);
        EXPECT_FALSE(inner.opening_snapshots.contains(path));
    });

    WorkbookCache progressive_cache;
    for (int round = 0; round < 2; ++round) {
        auto preview = open_xlsx_progressive_into_cache(path, db_, progressive_cache);
        ASSERT_TRUE(preview.has_value()) << preview.error();
        EXPECT_EQ(preview->preview_sheet, 0u);
        EXPECT_EQ(preview->preview_total_rows, 10u);
        EXPECT_EQ(preview->workbook.sheets[0].rows.size(), 10u);
        EXPECT_EQ(preview->workbook.unread_sheets, (std::vector<std::string>{"Aba2", "Aba3"}));
        progressive_cache.with_inner([&](CacheInner& inner) {
            EXPECT_FALSE(inner.workbooks.contains(path));
            EXPECT_EQ(inner.sources.size(), 1u);
            EXPECT_EQ(inner.sheet_stores.size(), 1u);
            EXPECT_TRUE(inner.sheet_stores.at(path).hot_sheets.contains(0));
            EXPECT_EQ(inner.named_ranges.size(), 1u);
            EXPECT_EQ(inner.named_ranges.at(path).generation, round == 0 ? 0u : 5u);
            inner.named_ranges.at(path).generation = 5;  // a later payload generation survives a reopen
        });
    }
}

TEST_F(WorkbookServices, AFailedOpenAnswersTheApiTextAndLeavesTheCacheAlone) {
    const std::string good = write_file("bom.xlsx", services_workbook(1, 2));
    ASSERT_TRUE(open_xlsx_into_cache(good, db_, cache_).has_value());
    const std::string docx = write_text("carta.docx", "PK");
    const std::string broken = write_text("quebrado.xlsx", "isto não é um zip");
    const struct {
        const char* name;
        std::string path;
        std::string prefix;
    } cases[] = {
        {"a document", docx, R"(extensão de arquivo não suportada (esperado .xlsx): "docx")"},
        {"no extension", write_text("semextensao", "x"), R"(extensão de arquivo não suportada (esperado .xlsx): "")"},
        {"missing file", (dir_ / "sumiu.xlsx").string(), "falha de I/O em " + (dir_ / "sumiu.xlsx").string()},
        {"not a package", broken, ""},
    };
    for (const auto& c : cases) {
        using Opener = std::expected<bool, std::string> (*)(WorkbookServices&, const std::string&);
        const Opener openers[] = {
            [](WorkbookServices& t, const std::string& p) -> std::expected<bool, std::string> {
                auto r = open_xlsx_into_cache(p, t.db_, t.cache_);
                return r ? std::expected<bool, std::string>(true) : std::unexpected(r.error());
            },
            [](WorkbookServices& t, const std::string& p) -> std::expected<bool, std::string> {
                auto r = open_xlsx_meta_into_cache(p, t.db_, t.cache_);
                return r ? std::expected<bool, std::string>(true) : std::unexpected(r.error());
            },
            [](WorkbookServices& t, const std::string& p) -> std::expected<bool, std::string> {
                auto r = open_xlsx_progressive_into_cache(p, t.db_, t.cache_);
                return r ? std::expected<bool, std::string>(true) : std::unexpected(r.error());
            },
        };
        for (const Opener open : openers) {
            auto r = open(*this, c.path);
            ASSERT_FALSE(r.has_value()) << c.name;
            EXPECT_TRUE(r.error().starts_with(c.prefix)) << c.name << ": " << r.error();
            EXPECT_FALSE(r.error().empty()) << c.name;
            cache_.with_inner([&](CacheInner& inner) {
                EXPECT_EQ(inner.workbooks.size(), 1u) << c.name;
                EXPECT_TRUE(inner.sources.empty()) << c.name;
                EXPECT_TRUE(inner.sheet_stores.empty()) << c.name;
                EXPECT_EQ(inner.named_ranges.size(), 1u) << c.name;
            });
        }
    }
}

TEST_F(WorkbookServices, ANinthProgressiveOpenDropsTheBytesOfTheOldestOtherFile) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 9; ++i) paths.push_back(write_file("p" + std::to_string(i) + ".xlsx", services_workbook(1, 2)));
    for (const auto& p : paths) ASSERT_TRUE(open_xlsx_progressive_into_cache(p, db_, cache_).has_value()) << p;
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(has_source(paths[i]), i != 0) << paths[i];

    WorkbookCache tiny(1);  // one file alone over the budget stays registered
    ASSERT_TRUE(open_xlsx_progressive_into_cache(paths[0], db_, tiny).has_value());
    ASSERT_TRUE(open_xlsx_progressive_into_cache(paths[1], db_, tiny).has_value());
    tiny.with_inner([&](CacheInner& inner) {
        EXPECT_FALSE(inner.sources.contains(paths[0]));
        EXPECT_TRUE(inner.sources.contains(paths[1]));
    });
}

TEST_F(WorkbookServices, ReadsAfterAProgressiveOpenParseOneSheetAndTheBackgroundParseTakesOver) {
    const std::string path = write_file("grande.xlsx", services_workbook(3, 50));
    ASSERT_TRUE(open_xlsx_progressive_into_cache(path, db_, cache_).has_value());

    auto third = lazy_sheet_load(cache_, path, 2, false, held_.spawner());
    ASSERT_TRUE(third.has_value()) << third.error();
    ASSERT_TRUE(third->has_value()) << "the first read parses its sheet alone";
    EXPECT_EQ(cell_text(***third, 2, 1), "2:2:1");
    EXPECT_EQ(held_.jobs.size(), 1u) << "one background parse started";

    auto again = lazy_sheet_load(cache_, path, 2, false, held_.spawner());
    ASSERT_TRUE(again.has_value() && again->has_value());
    EXPECT_EQ(again->value(), third->value()) << "the second read comes from the sheet store";
    EXPECT_EQ(held_.jobs.size(), 1u) << "no second parse while one is queued";

    // While the parse runs: the first gesture read parses its sheet alone, the next one waits.
    auto gesture_one = lazy_sheet_load(cache_, path, 1, true, held_.spawner());
    ASSERT_TRUE(gesture_one.has_value() && gesture_one->has_value());
    EXPECT_EQ(cell_text(***gesture_one, 49, 2), "1:49:2");
    auto not_gesture = lazy_sheet_load(cache_, path, 3, false, held_.spawner());
    ASSERT_TRUE(not_gesture.has_value());
    EXPECT_FALSE(not_gesture->has_value());
    cache_.with_inner([&](CacheInner& inner) { inner.sheet_stores.at(path).hot_sheets.erase(1); });
    auto gesture_two = lazy_sheet_load(cache_, path, 1, true, held_.spawner());
    ASSERT_TRUE(gesture_two.has_value());
    EXPECT_FALSE(gesture_two->has_value()) << "only the first gesture read of a path parses alone";

    held_.run_all();
    EXPECT_TRUE(cached_whole(path));
    EXPECT_FALSE(has_store(path));
    EXPECT_FALSE(has_source(path));
    cache_.with_inner([&](CacheInner& inner) {
        EXPECT_NE(inner.workbooks.at(path).opening_snapshot, nullptr);
        EXPECT_FALSE(inner.parse_threads.at(path).is_running());
    });
}

TEST_F(WorkbookServices, LazyLoadEdges) {
    const std::string path = write_file("tres.xlsx", services_workbook(3, 5));
    const std::string corrupt = write_text("corrompido.xlsx", "não é um pacote");
    const struct {
        const char* name;
        std::string path;
        std::uint64_t index;
        bool refuse;
        bool progressive;
        bool sheet;
        std::string error_prefix;
        std::string warning;
    } cases[] = {
        {"index past the sheets", path, 3, false, true, false, "", ""},
        {"no thread", path, 1, true, true, false, "",
         "XLSX-115: sem thread para o parse de fundo — caindo no parse síncrono"},
        {"closed path read from its file", path, 1, false, false, true, "", ""},
        {"missing file", (dir_ / "nada.xlsx").string(), 0, false, false, false, "ler ", ""},
        {"unreadable package", corrupt, 0, false, false, false, "falha ao parsear .xlsx: ", ""},
    };
    for (const auto& c : cases) {
        WorkbookCache cache;
        HeldJobs held;
        held.refuse = c.refuse;
        if (c.progressive) {
            ASSERT_TRUE(open_xlsx_progressive_into_cache(c.path, db_, cache).has_value()) << c.name;
        }
        auto got = lazy_sheet_load(cache, c.path, c.index, false, held.spawner());
        if (!c.error_prefix.empty()) {
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_TRUE(got.error().starts_with(c.error_prefix)) << c.name << ": " << got.error();
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
        EXPECT_EQ(got->has_value(), c.sheet) << c.name;
        if (!c.warning.empty()) {
            const std::string log = storage::testing::LogCapture::instance().text();
            EXPECT_NE(log.find(c.warning), std::string::npos) << c.name;
        }
    }
}

TEST_F(WorkbookServices, AFailedBackgroundParseKeepsTheSheetsComingOneByOne) {
    const std::string path = write_file("fonte.xlsx", services_workbook(2, 5));
    ASSERT_TRUE(open_xlsx_progressive_into_cache(path, db_, cache_).has_value());
    // The kept bytes still serve single sheets, but the file and the whole parse now fail.
    cache_.with_inner([&](CacheInner& inner) {
        inner.sources.at(path).file_bytes = std::make_shared<const std::string>("corrompido");
    });
    ASSERT_TRUE(lazy_sheet_load(cache_, path, 0, false, held_.spawner()).has_value());
    held_.run_all();
    EXPECT_FALSE(cached_whole(path));
    EXPECT_TRUE(has_store(path));
    EXPECT_TRUE(has_source(path));
    const std::string log = storage::testing::LogCapture::instance().text();
    EXPECT_NE(log.find("XLSX-115: o parse completo de fundo falhou — sem doador para este documento"), std::string::npos);
}

TEST_F(WorkbookServices, WindowsOfACachedSheet) {
    sheets::Workbook wb = services_workbook(3, 40);
    wb.sheets[0].rows.make_mut()[0].cells.resize(30, sheets::Cell{});
    for (std::uint32_t col : {2u, 3u, 5u}) wb.sheets[0].column_widths[col] = 20.0;
    wb.sheets[1].rows = sheets::RowList();
    wb.data_tables.push_back({"Aba1", "B2:C5", false, true, "A1", std::nullopt, false, false});
    cache_.insert(CacheKind::hot, "mem.xlsx", wb);
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    const struct {
        const char* name;
        std::uint64_t sheet;
        WindowRequest request;
        std::uint32_t row0;
        std::size_t rows;
        std::size_t first_row_cells;
        bool structures;
    } cases[] = {
        {"row0 past the last row", 0, {100, 0, 10, 5}, 40, 0, 0, false},
        {"row0 saturating", 0, {4'294'967'000u, 0, 1000, 5}, 40, 0, 0, false},
        {"empty sheet from row 0", 1, {0, 0, 10, 5}, 0, 0, 0, true},
        {"rows saturating from row 10", 0, {10, 0, kMax, 5}, 10, 30, 3, false},
        {"col0 5 cols 3", 2, {0, 5, 2, 3}, 0, 2, 3, true},
        {"col0 10 cols 5 on a 30-cell row", 0, {0, 10, 1, 5}, 0, 1, 15, true},
    };
    for (const auto& c : cases) {
        auto window = read_sheet_window_from_cache(cache_, "mem.xlsx", c.sheet, c.request, false, held_.spawner());
        ASSERT_TRUE(window.has_value()) << c.name << ": " << window.error();
        EXPECT_EQ(window->row0, c.row0) << c.name;
        EXPECT_EQ(window->rows.size(), c.rows) << c.name;
        if (!window->rows.empty()) {
            EXPECT_EQ(window->rows[0].cells.size(), c.first_row_cells) << c.name;
        }
        EXPECT_EQ(window->sheet_structures.has_value(), c.structures) << c.name;
        if (window->sheet_structures) {
            EXPECT_TRUE(window->sheet_structures->rows.empty()) << c.name;
        }
        ASSERT_TRUE(window->data_tables.has_value()) << c.name;
        EXPECT_EQ(window->data_tables->size(), c.sheet == 0 ? 1u : 0u) << c.name;
    }
    auto widths = read_sheet_window_from_cache(cache_, "mem.xlsx", 0, {0, 0, 1, 10}, false, held_.spawner());
    ASSERT_TRUE(widths.has_value());
    EXPECT_EQ(widths->column_width_ranges,
              (std::vector<sheets::SizeRange>{{2, 3, 20.0}, {5, 5, 20.0}}));

    auto past = read_sheet_cells_from_cache(cache_, "mem.xlsx", 3, held_.spawner());
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error(), "sheet_idx 3 fora de range (workbook tem 3 sheets)");
    auto all = read_sheet_cells_from_cache(cache_, "mem.xlsx", 2, held_.spawner());
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, *wb.sheets[2].rows);
    cache_.with_inner([](CacheInner& inner) { EXPECT_EQ(inner.sheet_in_view.at("mem.xlsx"), 2u); });
}

TEST_F(WorkbookServices, ReadsOfAnUncachedFileOpenItWholeWhenNoSheetComesQuickly) {
    const std::string path = write_file("fechado.xlsx", services_workbook(2, 8));
    held_.refuse = true;  // no background parse: every read falls back to the whole open
    auto window = read_sheet_window_from_cache(cache_, path, 1, {0, 0, 5, 5}, false, held_.spawner());
    ASSERT_TRUE(window.has_value()) << window.error();
    EXPECT_EQ(window->total_rows, 3u);
    EXPECT_TRUE(cached_whole(path));
    cache_.with_inner([&](CacheInner& inner) { EXPECT_NE(inner.workbooks.at(path).opening_snapshot, nullptr); });

    WorkbookCache other;
    auto missing = read_sheet_window_from_cache(other, (dir_ / "nada.xlsx").string(), 0, {0, 0, 1, 1}, false,
                                                held_.spawner());
    ASSERT_FALSE(missing.has_value());
    other.with_inner([](CacheInner& inner) { EXPECT_TRUE(inner.workbooks.empty()); });

    auto sqlite_missing = read_sheet_cells_from_cache(other, (dir_ / "nada.SQLite3").string(), 0, held_.spawner());
    ASSERT_FALSE(sqlite_missing.has_value());
    other.with_inner([](CacheInner& inner) {
        EXPECT_TRUE(inner.parse_threads.empty()) << "a database is never read sheet by sheet";
    });
}

TEST_F(WorkbookServices, AReadWaitsForTheWholeOpenUnderwayAndTakesItsResult) {
    const std::string path = write_file("espera.xlsx", services_workbook(2, 4));
    held_.refuse = true;
    auto path_mutex = cache_.path_lock(path);
    std::unique_lock underway(*path_mutex);  // another reader or the background parse is opening it
    auto reader = std::async(std::launch::async, [&] {
        return read_sheet_cells_from_cache(cache_, path, 0, held_.spawner());
    });
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "the read waits";
    cache_.insert(CacheKind::hot, path, services_workbook(2, 1));  // what the other opener cached
    underway.unlock();
    auto rows = reader.get();
    ASSERT_TRUE(rows.has_value()) << rows.error();
    EXPECT_EQ(rows->size(), 1u) << "answered from the workbook the other opener cached, not parsed again";
}

TEST(CellReaders, SqlitePathsAreKnownByTheirExtension) {
    const struct {
        const char* path;
        bool sqlite;
    } cases[] = {
        {"/d/base.db", true},        {"/d/base.SQLite3", true},   {"/d/base.Sqlite", true},
        {"/d/vendasdb.xlsx", false}, {"/d/base.db.xlsx", false},  {"/d/.db", false},
        {"/d/base.", false},         {"/d/..", false},            {"/d.db/base", false},
        {"base.sqlite3", true},      {"/d/base.sqlite4", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_sqlite_path(c.path), c.sqlite) << c.path;
}

}  // namespace
}  // namespace ondrel::app::sheets_cache
