// A sheet laid out for printing in LibreOffice (page setup, print area and titles, header and
// footer, a page break, a hidden group of columns, a table, a picture and a chart), converted by
// LibreOffice from a flat ODS the script writes and opened by the reader: the sheet's JSON must
// carry the print and column records with the values LibreOffice wrote.
#include "core/tests/interop/zip_tools.hpp"
#include "core/zip/package.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;

const std::string kLayoutScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/sheet_layout_workbook.py";

// A member of the sheet's JSON and the JSON it must hold.
struct ExpectedMember {
    std::string_view path;  // keys from the sheet down, "/"-separated
    std::string_view json;
};

// What the script asked of LibreOffice, in the form the sheet's JSON gives it. Columns are
// zero-based (C and D are 2 and 3); the page break before the sixth row has id 5.
const ExpectedMember kLayoutMembers[] = {
    {"name", R"("Plano")"},
    {"page_setup/orientation", R"("landscape")"},
    {"page_setup/paper_size", "9"},
    {"page_setup/print_area", R"("$A$1:$D$6")"},
    {"page_setup/print_titles/rows", R"("$1:$1")"},
    {"page_setup/header_footer/odd_header", R"("&CRelatório de vendas")"},
    {"page_setup/header_footer/odd_footer", R"("&CConfidencial")"},
    {"page_setup/row_breaks", R"([{"id":5,"min":0,"max":16383,"man":true}])"},
    {"column_hidden", R"({"2":true,"3":true})"},
    {"column_outline_levels", R"({"2":1,"3":1})"},
};

TEST(SheetLayoutInterop, LibreOfficePrintSetupAndHiddenColumnsReachTheSheetJson) {
    ScratchDir dir;
    const auto made = run("timeout 120 /usr/bin/python3 " + sh(kLayoutScript) + " " + sh(dir.path()));
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = run("timeout 120 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(dir / "lo") + " " + sh(dir / "layout.fods"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const auto file = dir / "lo" / "layout.xlsx";
    // The objects must be in the package, or the file would not be the one described above.
    const auto package = zip::open_package_file(file);
    ASSERT_TRUE(package);
    for (const char* part : {"xl/tables/table1.xml", "xl/charts/chart1.xml", "xl/drawings/drawing1.xml", "xl/media/image1.png"}) {
        EXPECT_TRUE(zip::zip_entry_exists(*package, part)) << part;
    }
    auto read = read_workbook(std::make_shared<const std::string>(slurp(file)), std::nullopt);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_FALSE(read->sheets.empty());
    const std::string text = serde::to_json(read->sheets[0]);
    const auto sheet = serde::parse_json(text);
    ASSERT_TRUE(sheet) << text;
    for (const ExpectedMember& m : kLayoutMembers) {
        SCOPED_TRACE(m.path);
        const auto expected = serde::parse_json(m.json);
        ASSERT_TRUE(expected);
        const serde::Json& ours = testing::member_at(*sheet, m.path);
        EXPECT_TRUE(testing::same_json(ours, *expected))
            << serde::to_json(ours) << "\nin: " << serde::to_json(testing::at(*sheet, m.path.substr(0, m.path.find('/'))));
    }
    // 1.5 cm side margins, in inches (LibreOffice rounds them to its own units).
    const serde::Json& margins = testing::member_at(*sheet, "page_setup/margins");
    for (const char* side : {"left", "right"}) {
        const auto inches = testing::at(margins, side).get_f64();
        ASSERT_TRUE(inches) << side << ": " << serde::to_json(margins);
        EXPECT_NEAR(*inches, 1.5 / 2.54, 1e-3) << side;
    }
}

}  // namespace
}  // namespace ondrel::sheets::reader
