// The spreadsheet data commands against independent programs: workbooks written by openpyxl and
// by LibreOffice are exported by sheets_export_csv, Python's csv module reads the export back to
// the values openpyxl reads from the source, and LibreOffice turns the export into a workbook with
// the same values; a JSON file of more records than a sheet holds, written by Python's json
// module, imports through sheets_import_json with the sheet's rows, its count and its warning.
#include <gtest/gtest.h>

#include <cmath>

#include "core/tests/interop/zip_tools.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using serde::Json;

const std::string kOracle = std::string(ONDREL_SOURCE_DIR) + "/src/tests/interop/sheets_data_oracle.py";

std::string oracle_run(const std::string& arguments) {
    const auto r = run("/usr/bin/python3 -W ignore " + sh(kOracle) + " " + arguments);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

Json oracle(const std::string& arguments) {
    auto json = serde::parse_json(oracle_run(arguments));
    EXPECT_TRUE(json.has_value());
    return json ? std::move(*json) : Json();
}

class DataCommandsInterop : public ::testing::Test {
protected:
    DataCommandsInterop() {
        host_->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(dir_ / "app"))));
    }
    // The result text, or "erro: <text>".
    std::string call(std::string command, Json args) {
        const auto reply = app::testing::invoke_in_process(*host_, dispatcher_, command, std::move(args));
        if (!reply) return "erro: (sem resposta)";
        return reply->kind == platform::Reply::Kind::Error ? "erro: " + reply->json : reply->json;
    }

    ScratchDir dir_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

// The text a CSV field should hold for a value openpyxl read from the source workbook.
void expect_field(const Json& source, const Json& field, bool spreadsheet) {
    if (source.is_null()) {
        EXPECT_TRUE(field.is_null() || (field.is_string() && field.as_string().empty()));
    } else if (source.is_bool()) {
        // A spreadsheet program reads TRUE back as a boolean; the csv module as its text.
        if (field.is_bool()) {
            EXPECT_EQ(field.as_bool(), source.as_bool());
        } else {
            EXPECT_EQ(field.as_string(), source.as_bool() ? "TRUE" : "FALSE");
        }
    } else if (source.is_number()) {
        const double expected = source.as_f64();
        const double got = field.is_string() ? std::stod(std::string(field.as_string())) : field.as_f64();
        if (spreadsheet) {
            EXPECT_NEAR(got, expected, std::fabs(expected) * 1e-15);
        } else {
            EXPECT_EQ(got, expected);
        }
    } else {
        EXPECT_EQ(field.as_string(), source.as_string());
    }
}

void expect_rows(const Json& source, const Json& read, bool spreadsheet) {
    ASSERT_TRUE(source.is_array() && read.is_array());
    ASSERT_EQ(read.size(), source.size());
    for (std::size_t r = 0; r < source.size(); ++r) {
        for (std::size_t c = 0; c < source[r].size(); ++c) {
            SCOPED_TRACE(::testing::Message() << "linha " << r << " coluna " << c);
            const Json none;
            expect_field(source[r][c], c < read[r].size() ? read[r][c] : none, spreadsheet);
        }
    }
}

TEST_F(DataCommandsInterop, WorkbooksOfOpenpyxlAndLibreOfficeExportToTheirValues) {
    const auto openpyxl_book = dir_ / "openpyxl.xlsx";
    oracle_run("make-xlsx " + sh(openpyxl_book));
    const auto converted = run("timeout 180 soffice -env:UserInstallation=file://" + (dir_ / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(dir_ / "lo") + " " + sh(openpyxl_book));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const Json source = oracle("xlsx-read " + sh(openpyxl_book));

    for (const auto& book : {openpyxl_book, dir_ / "lo" / "openpyxl.xlsx"}) {
        SCOPED_TRACE(book.string());
        const auto out = dir_ / "dados.csv";
        ASSERT_EQ(call("sheets_export_csv", Json::object({{"path", book.string()}, {"sheet", "Dados"}, {"outPath", out.string()}})),
                  "null");
        expect_rows(source, oracle("csv-read " + sh(out)), false);

        // Comma, double quote, UTF-8, from line 1, every column standard.
        const auto back = run("timeout 180 soffice -env:UserInstallation=file://" + (dir_ / "profile").string() +
                              " --headless --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir " + sh(dir_ / "volta") + " " +
                              sh(out));
        ASSERT_EQ(back.status, 0) << back.output;
        expect_rows(source, oracle("xlsx-read " + sh(dir_ / "volta" / "dados.xlsx")), true);
    }
}

TEST_F(DataCommandsInterop, AJsonFileLargerThanASheetKeepsTheRowsThatFit) {
    const auto file = dir_ / "grande.json";
    oracle_run("json-big " + sh(file) + " 1048577");
    const std::string answer = call("sheets_import_json", Json::object({{"path", file.string()}, {"nomeDaAba", "Grande"}}));
    auto reply = serde::parse_json(answer, {.keep_text_order = true});
    ASSERT_TRUE(reply.has_value()) << answer.substr(0, 200);
    ASSERT_EQ((*reply)["estado"].as_string(), "pronta") << answer.substr(0, 200);
    const Json& dados = (*reply)["dados"];
    EXPECT_EQ(dados["total_de_linhas"].as_u64(), 1048577U);
    EXPECT_EQ(serde::to_json_text(dados["tipos"]), R"(["inteiro","texto"])");
    EXPECT_EQ(serde::to_json_text(dados["avisos"]), R"([{"codigo":"acima_da_grade","total":1048577,"grade":1048575}])");
    const Json& rows = dados["sheet"]["rows"];
    ASSERT_EQ(rows.size(), 1048576U);  // the header row and 1,048,575 records
    EXPECT_EQ(dados["sheet"]["name"].as_string(), "Grande");
}

}  // namespace
}  // namespace ondrel::app::commands
