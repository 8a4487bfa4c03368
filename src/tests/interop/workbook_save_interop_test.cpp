// An edit, its recalculation and the save, against independent programs: openpyxl writes a
// workbook with cross-sheet formulas, a defined name and a hidden defined name; the edit travels
// without the untouched sheet and without the names, and the changed values must be those Gnumeric
// computes for the same edited file. The saved file must keep the hidden name for openpyxl, show
// the same values in LibreOffice, and read the same after a second save.
#include <gtest/gtest.h>

#include <sstream>

#include "core/tests/interop/zip_tools.hpp"
#include "platform/headless/headless_host.hpp"
#include "serde/serde.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {
namespace {

namespace fs = std::filesystem;
using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using serde::Json;

const std::string kSaveOracle = std::string(ONDREL_SOURCE_DIR) + "/src/tests/interop/workbook_save_oracle.py";

std::string save_oracle(const std::string& arguments) {
    const auto r = run("/usr/bin/python3 -W ignore " + sh(kSaveOracle) + " " + arguments);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

// The CSV lines of a file, line ends dropped.
std::vector<std::string> csv_lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(slurp(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A number as the CSV writers print a whole value.
std::string plain_number(const Json& value) {
    std::ostringstream out;
    out << value["value"].as_f64();
    return out.str();
}

class WorkbookSaveInterop : public ::testing::Test {
protected:
    WorkbookSaveInterop() {
        db_ = std::make_shared<storage::DbState>(std::move(*storage::open_database(dir_.path())));
        host_->state().manage(db_);
        host_->state().emplace<sheets_cache::WorkbookCache>();
        host_->state().emplace<sheets::formula::dependency::SharedDependencyGraphCache>();
    }

    Json call(const std::string& command, Json args) {
        const auto reply = app::testing::invoke_in_process(*host_, dispatcher_, command, std::move(args));
        EXPECT_TRUE(reply.has_value()) << command;
        if (!reply) return Json();
        EXPECT_NE(reply->kind, platform::Reply::Kind::Error) << command << ": " << reply->json.substr(0, 400);
        auto parsed = serde::parse_json(reply->json);
        return parsed ? std::move(*parsed) : Json();
    }

    ScratchDir dir_;
    std::shared_ptr<storage::DbState> db_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(WorkbookSaveInterop, AnEditSentWithoutItsUntouchedSheetRecalculatesAndSavesLikeThePeers) {
    const std::string source = (dir_ / "fonte.xlsx").string();
    save_oracle("make " + sh(source));
    Json workbook = call("open_xlsx", Json::object({{"path", source}}));
    ASSERT_TRUE(workbook.is_object());

    // Dados!A1 becomes 10. The front end sends Dados, leaves Calc's rows and the names out.
    Json payload = workbook;
    Json* sheets = payload.find("sheets");
    ASSERT_NE(sheets, nullptr);
    ASSERT_EQ(sheets->items().size(), 2u);
    const Json ten = Json::object({{"type", "number"}, {"value", 10.0}});
    const auto set_first_value = [&](Json& wb) {
        Json& dados = wb.find("sheets")->items()[0];
        Json rows = dados["rows"];
        Json first_row = rows.items()[0];
        Json cells = first_row["cells"];
        Json cell = cells.items()[0];
        cell.set("value", ten);
        cells.items()[0] = cell;
        first_row.set("cells", cells);
        rows.items()[0] = first_row;
        dados.set("rows", rows);
    };
    set_first_value(payload);
    Json& calc = sheets->items()[1];
    calc.set("rows", Json::array());
    calc.erase("rows_loaded");
    payload.set("named_ranges", Json::array());
    const Json result = call("recompute_after_edit",
                             Json::object({{"workbook", payload},
                                           {"path", source},
                                           {"edited", Json::array({Json::object({{"sheet", "Dados"}, {"row", 0}, {"col", 0}})})},
                                           {"abasComLinhasOmitidas", Json::array({"Calc"})},
                                           {"namedRangesOmitidos", true}}));

    // Gnumeric recalculates the same edit made by openpyxl.
    const std::string edited = (dir_ / "editado.xlsx").string();
    save_oracle("edit " + sh(source) + " " + sh(edited) + " Dados A1 10");
    const auto gnumeric = run("cd " + sh(dir_.path()) + " && ssconvert --recalc -S " + sh(edited) + " 'gnumeric_%s.csv' 2>&1");
    ASSERT_EQ(gnumeric.status, 0) << gnumeric.output;
    const std::vector<std::string> expected_calc = csv_lines(dir_ / "gnumeric_Calc.csv");
    ASSERT_EQ(expected_calc.size(), 3u);

    const Json* changed = result.find("changed");
    ASSERT_NE(changed, nullptr) << serde::to_json_text(result);
    std::vector<std::string> got(3);
    for (const Json& item : changed->items()) {
        EXPECT_EQ(item["sheet"].as_string(), "Calc");
        const auto row = static_cast<std::size_t>(item["row"].as_f64());
        ASSERT_LT(row, got.size());
        got[row] = plain_number(item["value"]);
    }
    EXPECT_EQ(got, expected_calc);

    // The front end's workbook after the edit: the new input and the changed values.
    Json saved_model = workbook;
    set_first_value(saved_model);
    Json& saved_calc = saved_model.find("sheets")->items()[1];
    Json calc_rows = saved_calc["rows"];
    for (const Json& item : changed->items()) {
        const auto row = static_cast<std::size_t>(item["row"].as_f64());
        Json row_json = calc_rows.items()[row];
        Json cells = row_json["cells"];
        Json cell = cells.items()[0];
        cell.set("value", item["value"]);
        cells.items()[0] = cell;
        row_json.set("cells", cells);
        calc_rows.items()[row] = row_json;
    }
    saved_calc.set("rows", calc_rows);
    const std::string saved = (dir_ / "salvo.xlsx").string();
    EXPECT_EQ(serde::to_json_text(call("save_xlsx", Json::object({{"path", saved}, {"sourcePath", source}, {"workbook", saved_model}}))),
              R"({"warnings":[]})");

    const std::string dump = save_oracle("dump " + sh(saved));
    EXPECT_NE(dump.find(R"(["Oculto", "Dados!$A$2", true])"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"(["Taxa", "3", false])"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("=A1+A2+Oculto")"), std::string::npos) << dump;

    // LibreOffice shows the stored values of every sheet.
    const fs::path lo = dir_ / "lo";
    fs::create_directories(lo);
    const auto converted = run("cd " + sh(lo) + " && HOME=" + sh(lo) +
                               " soffice --headless --norestore --convert-to "
                               "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' --outdir " +
                               sh(lo) + " " + sh(saved) + " 2>&1");
    ASSERT_EQ(converted.status, 0) << converted.output;
    EXPECT_EQ(csv_lines(lo / "salvo-Calc.csv"), expected_calc);
    EXPECT_EQ(csv_lines(lo / "salvo-Dados.csv"), (std::vector<std::string>{"10", "2", "3", "4", "5"}));

    // Opened and saved again, the file reads the same.
    const Json reopened = call("open_xlsx", Json::object({{"path", saved}}));
    const std::string again = (dir_ / "de-novo.xlsx").string();
    EXPECT_EQ(serde::to_json_text(call("save_xlsx", Json::object({{"path", again}, {"sourcePath", saved}, {"workbook", reopened}}))),
              R"({"warnings":[]})");
    EXPECT_EQ(save_oracle("dump " + sh(again)), dump);
    EXPECT_EQ(save_oracle("dump " + sh(again) + " values"), save_oracle("dump " + sh(saved) + " values"));
}

}  // namespace
}  // namespace ondrel::app::commands
