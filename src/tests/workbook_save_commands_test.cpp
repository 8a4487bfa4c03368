// Saving, recalculating and autosaving a workbook through the commands, on a file opened into
// the cache: the saved file completed from its source, the refusals that write nothing, the
// version kept, the recalculation of an edit sent without its untouched sheet, and the autosave
// copies (three per document, a CSV copy for a sheet too long for .xlsx).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "serde/serde.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/open.hpp"
#include "sheets/api/save.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/historico_de_versoes/armazem.hpp"
#include "src/historico_de_versoes/versoes.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {
namespace {

namespace fs = std::filesystem;
using serde::Json;
using sheets::CellValue;

sheets::Row save_test_row(std::initializer_list<double> values) {
    sheets::Row row;
    for (double v : values) row.cells.emplace_back(CellValue::number(v));
    return row;
}

class WorkbookSaveCommands : public ::testing::Test {
protected:
    WorkbookSaveCommands() {
        data_ = dir_ / "dados";
        fs::create_directories(data_);
        db_ = std::make_shared<storage::DbState>(std::move(*storage::open_database(data_)));
        host_->state().manage(db_);
        host_->state().emplace<sheets_cache::WorkbookCache>();
        host_->state().emplace<sheets::formula::dependency::SharedDependencyGraphCache>();
        host_->state().emplace<AppDataDir>(AppDataDir{data_});

        sheets::Workbook wb = sheets::default_workbook();
        sheets::Sheet entrada = sheets::new_sheet("Entrada");
        entrada.rows = sheets::RowList({save_test_row({1}), save_test_row({2}), save_test_row({3})});
        sheets::Sheet conta = sheets::new_sheet("Conta");
        sheets::Row total;
        total.cells.emplace_back(CellValue::number(6));
        total.cells.back().formula = "Entrada!A1+Entrada!A2+Entrada!A3";
        conta.rows = sheets::RowList({total});
        wb.sheets.push_back(std::move(entrada));
        wb.sheets.push_back(std::move(conta));
        source_ = (dir_ / "livro.xlsx").string();
        std::ofstream(source_, std::ios::binary) << *sheets::api::serialize_xlsx_for_autosave(wb);
    }

    // The answer as text, or "erro: <message>"; bytes answer "bytes: <first two>".
    std::string call(const std::string& command, Json args) {
        const auto reply = app::testing::invoke_in_process(*host_, dispatcher_, command, std::move(args));
        if (!reply) return "erro: (sem resposta)";
        if (reply->kind == platform::Reply::Kind::Bytes) {
            return "bytes: " + std::string(reply->bytes.begin(), reply->bytes.begin() + std::min<std::size_t>(2, reply->bytes.size()));
        }
        if (reply->kind != platform::Reply::Kind::Error) return reply->json;
        auto text = serde::parse_json(reply->json);
        return "erro: " + (text && text->is_string() ? std::string(text->as_string()) : reply->json);
    }
    // The workbook as open_xlsx answers it, read back into the model.
    sheets::Workbook opened() {
        auto parsed = serde::parse_json(call("open_xlsx", Json::object({{"path", source_}})));
        return *serde::from_json<sheets::Workbook>(*parsed);
    }
    static Json as_json(const sheets::Workbook& wb) { return *serde::parse_json(serde::to_json(wb)); }
    static CellValue value_at(const sheets::Workbook& wb, std::size_t sheet, std::size_t row) {
        return (*wb.sheets[sheet].rows)[row].cells[0].value;
    }
    std::vector<std::string> files_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ondrel::testing::TempDir dir_;
    fs::path data_;
    std::string source_;
    std::shared_ptr<storage::DbState> db_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(WorkbookSaveCommands, ASaveCompletesUnloadedSheetsFromItsSourceAndIsStable) {
    sheets::Workbook wb = opened();
    wb.sheets[0].rows = sheets::RowList();  // never loaded by the front end
    wb.sheets[0].rows_loaded = false;
    sheets::Row edited = save_test_row({40});
    wb.sheets[1].rows = sheets::RowList({(*wb.sheets[1].rows)[0], edited});
    const std::string target = (dir_ / "salvo.xlsx").string();
    EXPECT_EQ(call("save_xlsx", Json::object({{"path", target}, {"sourcePath", source_}, {"workbook", as_json(wb)}})),
              R"({"warnings":[]})");

    auto saved = sheets::read_workbook_file(target);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->sheets[0].rows->size(), 3u) << "the unloaded sheet's rows come from the source";
    EXPECT_EQ(value_at(*saved, 0, 2), CellValue::number(3));
    EXPECT_EQ(value_at(*saved, 1, 1), CellValue::number(40));

    // Saved again from its own open, the file reads back the same.
    const std::string again = (dir_ / "de-novo.xlsx").string();
    EXPECT_EQ(call("save_xlsx", Json::object({{"path", again}, {"sourcePath", target}, {"workbook", as_json(*saved)}})),
              R"({"warnings":[]})");
    auto reread = sheets::read_workbook_file(again);
    ASSERT_TRUE(reread.has_value());
    for (std::size_t s = 0; s < 2; ++s) EXPECT_EQ(*reread->sheets[s].rows, *saved->sheets[s].rows) << s;

    // A new workbook has no source to reconcile with.
    const std::string fresh = (dir_ / "novo.xlsx").string();
    EXPECT_EQ(call("save_xlsx", Json::object({{"path", fresh}, {"workbook", as_json(sheets::api::new_workbook())}})),
              R"({"warnings":[]})");
    EXPECT_EQ(sheets::read_workbook_file(fresh)->sheets[0].name, "Plan1");

    // The cache still answers the workbook as opened.
    const std::string window = call("read_sheet_cells", Json::object({{"path", source_}, {"sheetIdx", 1}}));
    EXPECT_EQ(window.find("40"), std::string::npos) << window;
}

TEST_F(WorkbookSaveCommands, ASaveOverAFileKeepsTheFileAsAVersion) {
    sheets::Workbook wb = opened();
    for (double value : {7.0, 8.0}) {
        wb.sheets[0].rows = sheets::RowList({save_test_row({value})});
        ASSERT_EQ(call("save_xlsx", Json::object({{"path", source_}, {"sourcePath", source_}, {"workbook", as_json(wb)}})),
                  R"({"warnings":[]})");
    }
    auto banco = historico::abrir_banco(data_);
    ASSERT_TRUE(banco.has_value());
    auto versions = historico::listar_versoes(*banco, source_);
    ASSERT_TRUE(versions.has_value());
    EXPECT_EQ(versions->size(), 2u) << "the file as opened, then the file of the first save";
}

TEST_F(WorkbookSaveCommands, RefusedSavesWriteNothing) {
    sheets::Workbook bad_format = sheets::api::new_workbook();
    bad_format.cell_formats.resize(2);
    sheets::Row row = save_test_row({1});
    row.cells[0].format = sheets::make_format_index(5);
    bad_format.sheets[0].rows = sheets::RowList({row});
    sheets::Workbook unloaded = sheets::api::new_workbook();
    unloaded.sheets[0].rows_loaded = false;
    const fs::path opened_version = historico::pasta_do_armazem(data_) / "_abertas" / "antiga.xlsx";
    const struct {
        const char* name;
        fs::path target;
        sheets::Workbook workbook;
        std::string expected;  // the whole answer, or a part of it when `whole` is false
        bool whole;
    } cases[] = {
        {"format index past the table", dir_ / "a.xlsx", bad_format,
         "erro: tabela de formatos do fio inconsistente: célula referencia format_id=5", false},
        {"unloaded sheet without a source", dir_ / "b.xlsx", unloaded, "Plan1", false},
        {"an opened old version", opened_version, sheets::api::new_workbook(), "erro: versao_somente_leitura", true},
    };
    for (const auto& c : cases) {
        const std::string answer =
            call("save_xlsx", Json::object({{"path", c.target.string()}, {"workbook", as_json(c.workbook)}}));
        ASSERT_TRUE(answer.starts_with("erro: ")) << c.name << ": " << answer;
        if (c.whole) {
            EXPECT_EQ(answer, c.expected) << c.name;
        } else {
            EXPECT_NE(answer.find(c.expected), std::string::npos) << c.name << ": " << answer;
        }
        EXPECT_FALSE(fs::exists(c.target)) << c.name;
    }
}

TEST_F(WorkbookSaveCommands, AnEditSentWithoutItsUntouchedSheetIsRecalculatedFromTheCache) {
    sheets::Workbook wb = opened();
    wb.sheets[0].rows = sheets::RowList();
    wb.sheets[0].rows_loaded = false;
    sheets::Row total;
    total.cells.emplace_back(CellValue::number(6));
    total.cells.back().formula = "Entrada!A3*10";
    wb.sheets[1].rows = sheets::RowList({total});
    const Json args = Json::object({{"workbook", as_json(wb)},
                                    {"path", source_},
                                    {"edited", Json::array({Json::object({{"sheet", "Conta"}, {"row", 0}, {"col", 0}})})},
                                    {"abasComLinhasOmitidas", Json::array({"Entrada"})},
                                    {"namedRangesOmitidos", true}});
    EXPECT_EQ(call("recompute_after_edit", args),
              R"({"changed":[{"sheet":"Conta","row":0,"col":0,"value":{"type":"number","value":30.0},"derrame":null}],"charts":[]})");
    // A second edit finds the rows in the donor the first call left.
    total.cells.back().formula = "Entrada!A2*10";
    total.cells.back().value = CellValue::number(30);
    wb.sheets[1].rows = sheets::RowList({total});
    Json second = args;
    second.set("workbook", as_json(wb));
    EXPECT_EQ(call("recompute_after_edit", second),
              R"({"changed":[{"sheet":"Conta","row":0,"col":0,"value":{"type":"number","value":20.0},"derrame":null}],"charts":[]})");
}

TEST_F(WorkbookSaveCommands, AutosavesKeepThreeCopiesAndTooLongASheetBecomesCsv) {
    sheets::Workbook wb = opened();
    const Json args = Json::object({{"sourcePath", source_}, {"originalPath", source_}, {"workbook", as_json(wb)}});
    std::vector<std::string> written;
    for (int i = 0; i < 4; ++i) {
        written.push_back(call("autosave_xlsx_cmd", args));
        ASSERT_TRUE(written.back().ends_with(R"(.xlsx")")) << written.back();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto copies = files_in(data_ / "autosave");
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_TRUE(copies[0].starts_with("livro.autosave-")) << copies[0];
    EXPECT_EQ(written[0].find(copies[0]), std::string::npos) << "the oldest copy went";
    const std::string untitled = call("autosave_xlsx_cmd", Json::object({{"workbook", as_json(sheets::api::new_workbook())}}));
    EXPECT_NE(untitled.find("/autosave/untitled.autosave-"), std::string::npos) << untitled;

    // A patch cannot grow a sheet past what .xlsx holds; a sheet sent whole that long can only be
    // kept as a CSV copy of that sheet.
    sheets::Workbook tall = wb;
    std::vector<sheets::Row> rows(1'048'577);
    rows[0] = save_test_row({1});
    tall.sheets[0].rows = sheets::RowList(std::move(rows));
    const std::string csv = call("autosave_xlsx_cmd", Json::object({{"sourcePath", source_}, {"workbook", as_json(tall)}}));
    ASSERT_TRUE(csv.ends_with(R"(.csv")")) << csv.substr(0, 300);
    const auto text = serde::parse_json(csv);
    std::ifstream in(std::string(text->as_string()));
    std::string first_line;
    std::getline(in, first_line);
    EXPECT_EQ(first_line, "1\r") << "CSV records end in CRLF";
    EXPECT_EQ(call("serialize_xlsx_for_autosave", Json::object({{"sourcePath", source_}, {"workbook", as_json(wb)}})),
              "bytes: PK");
}

}  // namespace
}  // namespace ondrel::app::commands
