// The open and cell-window commands through the dispatcher: arguments, the database lock and its
// timing event, the answers' JSON read back through the model's key tables, and bad input.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/api/cell_window.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/save.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::app::commands {
namespace {

using serde::Json;

class WorkbookCommands : public ::testing::Test {
protected:
    WorkbookCommands() {
        storage::testing::LogCapture::instance();  // logging on before the first event
        db_ = std::make_shared<storage::DbState>(std::move(*storage::open_database(dir_.path())));
        host_->state().manage(db_);
        host_->state().emplace<sheets_cache::WorkbookCache>();
        cache_ = host_->state().try_get<sheets_cache::WorkbookCache>();
        sheets::Workbook wb = sheets::default_workbook();
        for (const char* name : {"Vendas", "Custos", "Notas"}) {
            sheets::Sheet sheet = sheets::new_sheet(name);
            std::vector<sheets::Row> rows(4);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                rows[r].cells.emplace_back(sheets::CellValue::number(static_cast<double>(r) + 0.5));
                rows[r].cells.emplace_back(sheets::CellValue::string(std::string(name) + std::to_string(r)));
            }
            sheet.rows = sheets::RowList(std::move(rows));
            sheet.column_widths[1] = 18.5;
            wb.sheets.push_back(std::move(sheet));
        }
        path_ = (dir_ / "livro.xlsx").string();
        std::ofstream(path_, std::ios::binary) << *sheets::api::serialize_xlsx_for_autosave(wb);
    }

    // The answer as text, or "erro: <message>".
    std::string call(const std::string& command, Json args) {
        const auto reply = app::testing::invoke_in_process(*host_, dispatcher_, command, std::move(args));
        if (!reply) return "erro: (sem resposta)";
        if (reply->kind != platform::Reply::Kind::Error) return reply->json;
        auto text = serde::parse_json(reply->json);
        return "erro: " + (text && text->is_string() ? std::string(text->as_string()) : reply->json);
    }
    Json window_args(std::int64_t row0) {
        return Json::object({{"path", path_}, {"sheetIdx", 1}, {"row0", row0}, {"col0", 0}, {"rows", 2}, {"cols", 5}});
    }

    ondrel::testing::TempDir dir_;
    std::string path_;
    std::shared_ptr<storage::DbState> db_;
    sheets_cache::WorkbookCache* cache_ = nullptr;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

// The answer read back through the record's key table writes the same text again.
template <class T>
void expect_key_table_round_trip(const std::string& answer, const char* what) {
    auto parsed = serde::parse_json(answer);
    ASSERT_TRUE(parsed.has_value()) << what;
    auto back = serde::from_json<T>(*parsed);
    ASSERT_TRUE(back.has_value()) << what << ": " << back.error().message();
    EXPECT_EQ(serde::to_json(*back), answer) << what;
}

TEST_F(WorkbookCommands, OpensAnswerTheModelAndLeaveATimingEvent) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"open_xlsx", "BUG-456 epoch da ponte do open_xlsx"},
        {"open_xlsx_meta", "BUG-456 epoch da ponte do open_xlsx_meta"},
        {"open_xlsx_progressive", "ADR-071 epoch da ponte do open_xlsx_progressive"},
    };
    for (const auto& c : cases) {
        const std::string answer = call(c.command, Json::object({{"path", path_}}));
        ASSERT_FALSE(answer.starts_with("erro")) << c.command << ": " << answer;
        if (std::string_view(c.command) == "open_xlsx_progressive") {
            expect_key_table_round_trip<sheets::WorkbookPreview>(answer, c.command);
        } else {
            expect_key_table_round_trip<sheets::Workbook>(answer, c.command);
        }
        const std::string log = storage::testing::LogCapture::instance().text();
        EXPECT_NE(log.find(c.message), std::string::npos) << c.command;
    }
    const std::string window = call("read_sheet_window", window_args(0));
    ASSERT_FALSE(window.starts_with("erro")) << window;
    expect_key_table_round_trip<sheets::SheetWindow>(window, "window");
    EXPECT_TRUE(window.starts_with(R"({"row0":0,"rows":[)")) << window;
    EXPECT_NE(window.find(R"("total_rows":4,"max_col":)"), std::string::npos) << window;
    EXPECT_NE(window.find(R"("column_width_ranges":[{"first":1,"last":1,"size":)"), std::string::npos) << window;
    const std::string cells = call("read_sheet_cells", Json::object({{"path", path_}, {"sheetIdx", 2}}));
    expect_key_table_round_trip<std::vector<sheets::Row>>(cells, "cells");
    EXPECT_NE(cells.find("Notas3"), std::string::npos) << cells;
}

TEST_F(WorkbookCommands, BadInputAnswersItsOwnTextAndCachesNothing) {
    std::ofstream(dir_ / "carta.docx") << "PK";
    const struct {
        const char* name;
        std::string command;
        Json args;
        std::string expected;  // the whole text, or its start when it ends with "…"
    } cases[] = {
        {"a document", "open_xlsx", Json::object({{"path", (dir_ / "carta.docx").string()}}),
         R"(extensão de arquivo não suportada (esperado .xlsx): "docx")"},
        {"sheet index past the end", "read_sheet_cells", Json::object({{"path", path_}, {"sheetIdx", 3}}),
         "sheet_idx 3 fora de range (workbook tem 3 sheets)"},
        {"negative row0", "read_sheet_window", window_args(-1), "…row0"},
        {"no path", "open_xlsx_progressive", Json::object(), "…path"},
    };
    for (const auto& c : cases) {
        const std::string answer = call(c.command, c.args);
        ASSERT_TRUE(answer.starts_with("erro: ")) << c.name << ": " << answer;
        if (c.expected.starts_with("…")) {
            EXPECT_NE(answer.find(c.expected.substr(std::string_view("…").size())), std::string::npos) << c.name << ": " << answer;
        } else {
            EXPECT_EQ(answer, "erro: " + c.expected) << c.name;
        }
    }
    cache_->with_inner([&](sheets_cache::CacheInner& inner) {
        EXPECT_FALSE(inner.workbooks.contains((dir_ / "carta.docx").string()));
    });
}

TEST_F(WorkbookCommands, APoisonedDatabaseLockStopsEveryOpen) {
    try {
        auto guard = db_->lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    for (const char* command : {"open_xlsx", "open_xlsx_meta", "open_xlsx_progressive"}) {
        EXPECT_EQ(call(command, Json::object({{"path", path_}})), "erro: lock DB: poisoned lock: another task failed inside")
            << command;
    }
    cache_->with_inner([](sheets_cache::CacheInner& inner) {
        EXPECT_TRUE(inner.workbooks.empty());
        EXPECT_TRUE(inner.sources.empty());
    });
    const std::string log = storage::testing::LogCapture::instance().text();
    const std::size_t event = log.rfind("ADR-071 epoch da ponte do open_xlsx_progressive");
    ASSERT_NE(event, std::string::npos);
    const std::string line = log.substr(event, log.find('\n', event) - event);
    EXPECT_NE(line.find("us_parse=0"), std::string::npos) << line;
    EXPECT_NE(line.find("ok=false"), std::string::npos) << line;
    EXPECT_EQ(call("read_sheet_window", window_args(0)).substr(0, 9), R"({"row0":0)") << "windows need no database";
}

}  // namespace
}  // namespace ondrel::app::commands
