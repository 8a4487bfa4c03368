// A pivot made in the application and saved without the pivot engine: the package passes the
// strict checker, openpyxl finds the pivot, and LibreOffice, which rebuilds the pivot from its
// cache on open, shows the right sums in the CSV of the sheet.
#include "core/tests/interop/zip_tools.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

Row created_pivot_row(std::string_view name, double amount) {
    Row row;
    row.cells = {Cell(CellValue::string(std::string(name))), Cell(CellValue::number(amount))};
    return row;
}

TEST(CreatedPivotInterop, LibreOfficeShowsTheSums) {
    Workbook wb;
    wb.sheets.resize(1);
    Sheet& sheet = wb.sheets[0];
    sheet.name = "Vendas";
    sheet.rows_loaded = true;
    std::vector<Row> rows;
    Row header;
    header.cells = {Cell(CellValue::string("Loja")), Cell(CellValue::string("Valor"))};
    rows.push_back(std::move(header));
    for (const auto& [name, amount] : std::vector<std::pair<std::string, double>>{
             {"Centro", 10}, {"Norte", 2.5}, {"Centro", 7}, {"Sul", 1}, {"Norte", 4}})
        rows.push_back(created_pivot_row(name, amount));
    sheet.rows = RowList(std::move(rows));
    PivotTable pivot;
    pivot.id = "Resumo";
    pivot.created_in_app = true;
    pivot.source_range = "Vendas!A1:B6";
    pivot.target_cell = "E1";
    pivot.rows = {"Loja"};
    pivot.values = {"Sum of Valor"};
    pivot.value_aggs = {PivotAgg::sum};
    sheet.pivot_tables.push_back(pivot);

    const ScratchDir dir;
    const auto& d = dir.path();
    auto bytes = write_workbook(wb);
    ASSERT_TRUE(bytes) << bytes.error().message();
    spill(d / "pivot.xlsx", *bytes);

    const auto checked = run("/usr/bin/python3 " + sh(std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/xlsx_package_check.py") +
                             " " + sh(d / "pivot.xlsx"));
    EXPECT_EQ(checked.status, 0) << checked.output;
    const auto found = run("/usr/bin/python3 -c " +
                           sh("import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; "
                              "print([p.name for p in ws._pivots])") +
                           " " + sh(d / "pivot.xlsx"));
    EXPECT_EQ(found.output, "['Resumo']\n");

    const auto converted = run("timeout 180 soffice -env:UserInstallation=file://" + (d / "profile").string() +
                               " --headless --convert-to csv --outdir " + sh(d / "csv") + " " + sh(d / "pivot.xlsx"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const std::string csv = slurp(d / "csv" / "pivot.csv");
    for (const char* line : {",Centro,17\n", ",Norte,6.5\n", ",Sul,1\n", ",Total Result,24.5\n"}) {
        EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
    }
}

}  // namespace
}  // namespace ondrel::sheets::writer
