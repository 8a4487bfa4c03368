// Opening workbooks and reading windows of cells, against files written by independent programs:
// openpyxl writes a workbook of three sheets (one of 300,000 rows) and LibreOffice rewrites a small
// one. The open, meta and progressive answers and the windows are read back through the model's
// key tables and compared with what openpyxl reads from the same file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/tests/interop/zip_tools.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/api/cell_window.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using serde::Json;

constexpr int kBigRows = 300'000;
const std::string kCacheOracle = std::string(ONDREL_SOURCE_DIR) + "/src/tests/interop/workbook_cache_oracle.py";

std::string cache_oracle_run(const std::string& arguments) {
    const auto r = run("/usr/bin/python3 -W ignore " + sh(kCacheOracle) + " " + arguments);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

// Rows of values as openpyxl reads them: one list per span "row0:rows" of the sheet.
Json openpyxl_rows(const std::string& file, int sheet, int cols, const std::string& spans) {
    auto json = serde::parse_json(cache_oracle_run("read " + sh(file) + " " + std::to_string(sheet) + " " +
                                                   std::to_string(cols) + " " + spans));
    EXPECT_TRUE(json.has_value());
    return json ? std::move(*json) : Json::array();
}

// A cell of the answer as the plain value openpyxl gives: null, a number, a text or a boolean.
Json plain_value(const Json& cell) {
    const Json& value = cell["value"];
    const auto type = value["type"].get_string();
    if (!type || *type == "empty") return Json();
    if (*type == "number") return Json(value["value"].as_f64());
    return value["value"];
}

// The answer's rows (JSON of the model) equal openpyxl's, trailing empty cells aside.
void expect_rows_equal(const Json& rows, const Json& expected, std::size_t first, const std::string& what) {
    ASSERT_TRUE(rows.is_array()) << what;
    ASSERT_LE(first + expected.items().size(), rows.items().size()) << what;
    for (std::size_t r = 0; r < expected.items().size(); ++r) {
        const Json& cells = rows.items()[first + r]["cells"];
        std::vector<Json> got;
        if (cells.is_array()) {
            for (const Json& cell : cells.items()) got.push_back(plain_value(cell));
        }
        while (!got.empty() && got.back().is_null()) got.pop_back();
        const auto& want = expected.items()[r].items();
        ASSERT_EQ(got.size(), want.size()) << what << " row " << first + r;
        for (std::size_t c = 0; c < want.size(); ++c) {
            EXPECT_EQ(serde::to_json_text(got[c]), serde::to_json_text(want[c])) << what << " row " << first + r << " col " << c;
        }
    }
}

// The answer read back through the record's key table writes the same text again.
template <class T>
Json checked_answer(const std::string& answer, const std::string& what) {
    auto parsed = serde::parse_json(answer);
    EXPECT_TRUE(parsed.has_value()) << what << ": " << answer.substr(0, 300);
    if (!parsed) return Json();
    auto back = serde::from_json<T>(*parsed);
    EXPECT_TRUE(back.has_value()) << what << ": " << (back ? "" : back.error().message());
    if (back) {
        EXPECT_EQ(serde::to_json(*back), answer) << what;
    }
    return std::move(*parsed);
}

class WorkbookCacheInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files_ = new ScratchDir();
        cache_oracle_run("make " + sh(big()) + " " + std::to_string(kBigRows));
        cache_oracle_run("small " + sh(((*files_) / "pequeno.xlsx").string()));
        const auto lo_dir = (*files_) / "lo";
        std::filesystem::create_directories(lo_dir);
        const auto r = run("cd " + sh(lo_dir.string()) + " && HOME=" + sh(lo_dir.string()) +
                           " soffice --headless --norestore --convert-to xlsx --outdir " + sh(lo_dir.string()) + " " +
                           sh(((*files_) / "pequeno.xlsx").string()));
        EXPECT_EQ(r.status, 0) << r.output;
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    static std::string big() { return ((*files_) / "grande.xlsx").string(); }
    static std::string lo_file() { return ((*files_) / "lo" / "pequeno.xlsx").string(); }

    WorkbookCacheInterop() {
        host_->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(dir_ / "app"))));
        host_->state().emplace<sheets_cache::WorkbookCache>();
        cache_ = host_->state().try_get<sheets_cache::WorkbookCache>();
    }
    ~WorkbookCacheInterop() override { ::unsetenv("ONDREL_XLSX_PREVIA_SEM_NOMES_OCULTOS"); }

    std::string call(const std::string& command, Json args) {
        const auto reply = app::testing::invoke_in_process(*host_, dispatcher_, command, std::move(args));
        if (!reply) return "erro: (sem resposta)";
        return reply->kind == platform::Reply::Kind::Error ? "erro: " + reply->json : reply->json;
    }
    Json window(const std::string& path, int sheet, std::uint32_t row0, std::uint32_t col0, std::uint32_t rows,
                std::uint32_t cols, bool gesture = false) {
        const std::string answer = call("read_sheet_window", Json::object({{"path", path},
                                                                           {"sheetIdx", sheet},
                                                                           {"row0", row0},
                                                                           {"col0", col0},
                                                                           {"rows", rows},
                                                                           {"cols", cols},
                                                                           {"gesto", gesture}}));
        return checked_answer<sheets::SheetWindow>(answer, "window of sheet " + std::to_string(sheet));
    }
    bool cached_whole(const std::string& path) {
        return cache_->with_inner([&](sheets_cache::CacheInner& inner) { return inner.workbooks.contains(path); });
    }

    static ScratchDir* files_;
    ScratchDir dir_;
    sheets_cache::WorkbookCache* cache_ = nullptr;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

ScratchDir* WorkbookCacheInterop::files_ = nullptr;

TEST_F(WorkbookCacheInterop, OpenAndMetaAnswerWhatOpenpyxlReads) {
    const Json whole = checked_answer<sheets::Workbook>(call("open_xlsx", Json::object({{"path", big()}})), "open_xlsx");
    const auto& sheets = whole["sheets"].items();
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0]["rows"].items().size(), static_cast<std::size_t>(kBigRows));
    const Json big_rows = openpyxl_rows(big(), 0, 64, "0:200 149900:200 299998:2");
    expect_rows_equal(sheets[0]["rows"], big_rows.items()[0], 0, "Grande top");
    expect_rows_equal(sheets[0]["rows"], big_rows.items()[1], 149'900, "Grande middle");
    expect_rows_equal(sheets[0]["rows"], big_rows.items()[2], 299'998, "Grande end");
    for (int s : {1, 2}) {
        expect_rows_equal(sheets[s]["rows"], openpyxl_rows(big(), s, 64, "0:10").items()[0], 0, "sheet " + std::to_string(s));
    }

    const Json meta = checked_answer<sheets::Workbook>(call("open_xlsx_meta", Json::object({{"path", big()}})), "meta");
    const auto& meta_sheets = meta["sheets"].items();
    ASSERT_EQ(meta_sheets.size(), 3u);
    EXPECT_EQ(meta_sheets[0]["rows"].items().size(), static_cast<std::size_t>(kBigRows));
    for (std::size_t s : {1u, 2u}) {
        EXPECT_TRUE(meta_sheets[s]["rows"].items().empty()) << s;
        EXPECT_EQ(meta_sheets[s].find("rows_loaded"), nullptr) << s;
    }
}

TEST_F(WorkbookCacheInterop, ProgressiveOpenPreviewsAndTheNamesSwitch) {
    const struct {
        const char* value;
        std::uint64_t cut;
    } cases[] = {{"False", 0}, {"0 ", 0}, {"no", 1}};
    const Json top = openpyxl_rows(big(), 0, 64, "0:200").items()[0];
    for (const auto& c : cases) {
        ::setenv("ONDREL_XLSX_PREVIA_SEM_NOMES_OCULTOS", c.value, 1);
        const Json preview = checked_answer<sheets::WorkbookPreview>(
            call("open_xlsx_progressive", Json::object({{"path", big()}})), c.value);
        EXPECT_EQ(preview["preview_sheet"].as_u64(), 0u) << c.value;
        EXPECT_EQ(preview["preview_total_rows"].as_u64(), static_cast<std::uint64_t>(kBigRows)) << c.value;
        EXPECT_EQ(preview["named_ranges_cortados"].as_u64(), c.cut) << c.value;
        const Json& rows = preview["workbook"]["sheets"].items()[0]["rows"];
        EXPECT_EQ(rows.items().size(), 200u) << c.value;
        expect_rows_equal(rows, top, 0, std::string("preview ") + c.value);
        const std::string names = serde::to_json_text(preview["workbook"]["named_ranges"]);
        EXPECT_EQ(names.find("Oculto") == std::string::npos, c.cut == 1) << c.value << ": " << names;
        EXPECT_NE(names.find("Visivel"), std::string::npos) << c.value;
        EXPECT_FALSE(cached_whole(big())) << "the progressive open caches no whole workbook";
    }
}

TEST_F(WorkbookCacheInterop, WindowsAfterAProgressiveOpenAndAfterClosing) {
    ASSERT_FALSE(call("open_xlsx_progressive", Json::object({{"path", big()}})).starts_with("erro"));

    // A gesture on the wide sheet: parsed alone while the whole file parses in the background.
    const Json wide = window(big(), 1, 0, 10, 1, 5, true);
    ASSERT_EQ(wide["rows"].items().size(), 1u);
    EXPECT_EQ(wide["rows"].items()[0]["cells"].items().size(), 15u);
    EXPECT_EQ(serde::to_json_text(wide["column_width_ranges"]),
              R"([{"first":2,"last":3,"size":20.0},{"first":5,"last":5,"size":20.0}])");
    EXPECT_NE(wide.find("sheet_structures"), nullptr);

    const Json far = window(big(), 0, 4'294'967'000u, 0, 1000, 3);
    EXPECT_EQ(far["row0"].as_u64(), static_cast<std::uint64_t>(kBigRows));
    EXPECT_TRUE(far["rows"].items().empty());
    EXPECT_EQ(far.find("sheet_structures"), nullptr);

    const Json spans = openpyxl_rows(big(), 0, 3, "150000:1000 299500:1000");
    expect_rows_equal(window(big(), 0, 150'000, 0, 1000, 3)["rows"], spans.items()[0], 0, "middle window");
    const Json end = window(big(), 0, 299'500, 0, 1000, 3);
    EXPECT_EQ(end["rows"].items().size(), 500u);
    expect_rows_equal(end["rows"], spans.items()[1], 0, "end window");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!cached_whole(big()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(cached_whole(big())) << "the background parse put the whole workbook in the cache";
    bool named_thread = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        named_thread = named_thread || comm == "xlsx-parse-comp";
    }
    EXPECT_TRUE(named_thread) << "the parse ran on a thread named for it";
    cache_->with_inner([&](sheets_cache::CacheInner& inner) {
        EXPECT_FALSE(inner.sheet_stores.contains(big()));
        EXPECT_FALSE(inner.sources.contains(big()));
    });

    EXPECT_EQ(call("close_workbook_cache", Json::object({{"path", big()}})), "null");
    EXPECT_FALSE(cached_whole(big()));
    const Json mixed = window(big(), 2, 0, 0, 10, 10);
    expect_rows_equal(mixed["rows"], openpyxl_rows(big(), 2, 10, "0:10").items()[0], 0, "after closing");
}

TEST_F(WorkbookCacheInterop, AWorkbookRewrittenByLibreOfficeOpensAsOpenpyxlReadsIt) {
    const Json whole = checked_answer<sheets::Workbook>(call("open_xlsx", Json::object({{"path", lo_file()}})), "LibreOffice");
    const auto& sheets = whole["sheets"].items();
    ASSERT_EQ(sheets.size(), 2u);
    for (int s : {0, 1}) {
        expect_rows_equal(sheets[s]["rows"], openpyxl_rows(lo_file(), s, 64, "0:10").items()[0], 0,
                          "LibreOffice sheet " + std::to_string(s));
    }
    const Json preview = checked_answer<sheets::WorkbookPreview>(
        call("open_xlsx_progressive", Json::object({{"path", lo_file()}})), "LibreOffice preview");
    EXPECT_EQ(preview["preview_total_rows"].as_u64(), 2u);
    const Json mixed = window(lo_file(), 1, 0, 0, 10, 10, true);
    expect_rows_equal(mixed["rows"], openpyxl_rows(lo_file(), 1, 10, "0:10").items()[0], 0, "LibreOffice window");
}

}  // namespace
}  // namespace ondrel::app::commands
