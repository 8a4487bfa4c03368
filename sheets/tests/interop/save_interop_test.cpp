// Workbooks saved by our writer and read by independent programs: the package passes a strict
// checker (xmllint on every part, relationships, content types, ids, counts, child order, no
// overlapping columns or merges); openpyxl reads the same values, formulas, number formats,
// fonts, fills, borders, alignment and layout; LibreOffice computes the same values.
#include "core/tests/interop/zip_tools.hpp"
#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "serde/json.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::writer {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;
using sheets::testing::at;
using sheets::testing::text_of;

const std::string kScripts = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/";

Cell cell(CellValue v, std::optional<CellFormat> f = std::nullopt) {
    Cell c(std::move(v));
    if (f) c.format = make_format(*f);
    return c;
}

Cell formula(std::string text, CellValue cached) {
    Cell c(std::move(cached));
    c.formula = std::move(text);
    return c;
}

CellFormat header_format() {
    CellFormat f;
    f.bold = true;
    f.bg_color = "FFFF00";
    f.align = "center";
    f.valign = "top";
    BorderEdge thin{"thin", "000000"};
    f.borders = CellBorders{thin, thin, thin, thin, std::nullopt, false, false};
    return f;
}

CellFormat value_format() {
    CellFormat f;
    f.italic = true;
    f.underline = UnderlineStyle::double_;
    f.strike = true;
    f.color = "0000FF";
    f.font_size = 14;
    f.font_family = "Arial";
    f.num_format = "0.00";
    f.wrap_text = true;
    f.text_rotation = 45;
    return f;
}

// Every kind of value, formulas old and new, an array formula, a link, rich text, merges, sizes,
// hidden rows and columns, a frozen pane and the format kinds, in a 1904 workbook.
Workbook sample() {
    CellFormat dated;
    dated.num_format = "dd/mm/yyyy hh:mm";
    Cell link(CellValue::string("ir para Outra"));
    link.hyperlink_mut() = "#Outra!A1";
    Cell rich(CellValue::string("ab"));
    TextRun a;
    a.text = "a";
    a.bold = true;
    TextRun b;
    b.text = "b";
    rich.rich_text_mut() = std::vector<TextRun>{a, b};
    Cell array = formula("SOMA(B2:B3*2)", CellValue::number(39));
    array.array_formula_mut() = ArrayFormula{"G2"};

    std::vector<Row> rows(6);
    rows[0].cells = {cell(CellValue::string("Nome"), header_format()), cell(CellValue::string("Valor"), header_format()),
                     cell(CellValue::string("Data"), header_format()), cell(CellValue::string("Ativo"), header_format()),
                     cell(CellValue::string("Erro"), header_format())};
    rows[1].cells = {cell(CellValue::string("Ana")), cell(CellValue::number(12.5), value_format()),
                     cell(CellValue::datetime("2024-03-05")), cell(CellValue::boolean(true)),
                     cell(CellValue::error("#N/A")), link, array};
    rows[2].cells = {cell(CellValue::string("Bruno")), cell(CellValue::number(7)),
                     cell(CellValue::datetime("2024-03-05T12:00:00"), dated), cell(CellValue::boolean(false)),
                     cell(CellValue::error("DIV/0!")), rich};
    rows[3].cells = {formula("SOMA(B2:B3)", CellValue::number(19.5)),
                     formula("SE(B2>B3;\"maior\";\"menor\")", CellValue::string("maior")),
                     formula("MAXIMOSES(B2:B3;B2:B3;\">0\")", CellValue::number(12.5)),
                     formula("UNIRTEXTO(\"-\";VERDADEIRO;A2:A3)", CellValue::string("Ana-Bruno")),
                     formula("ARRED(B2/3;2)", CellValue::number(4.17)),
                     formula("B2>B3", CellValue::boolean(true))};
    CellFormat quoted = header_format();
    quoted.quote_prefix = true;  // shares its library format with the header cells
    rows[4].cells = {cell(CellValue::string("mesclado")), Cell(), Cell(), cell(CellValue::string("=texto"), quoted)};
    rows[5].cells = {cell(CellValue::number(1)), cell(CellValue::number(2))};

    Sheet data;
    data.name = "Dados";
    data.rows = RowList(std::move(rows));
    data.rows_loaded = true;
    data.merges = {MergeRange{4, 0, 4, 2}};
    data.column_widths = {{0, 20}, {1, 12.5}};
    data.row_heights = {{0, 24}};
    data.column_hidden = {{8, true}};
    data.row_hidden = {{5, true}};
    data.frozen_pane = FrozenPane{1, 1};

    Sheet other;
    other.name = "Outra";
    other.rows = RowList({Row{{cell(CellValue::string("alvo"))}}});
    other.rows_loaded = true;

    Sheet secret;
    secret.name = "Oculta";
    secret.rows_loaded = true;
    secret.visibility = SheetVisibility::very_hidden;

    Workbook wb;
    wb.sheets = {data, other, secret};
    wb.date1904 = true;
    wb.active_sheet = 0;
    return wb;
}

std::filesystem::path saved(const ScratchDir& dir) {
    const auto bytes = write_workbook(sample());
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    const auto path = dir.path() / "salvo.xlsx";
    spill(path, bytes ? *bytes : std::string());
    return path;
}

TEST(SaveInterop, PackageChecker) {
    ScratchDir dir;
    const auto file = saved(dir);
    const auto checked = run("/usr/bin/python3 " + sh(kScripts + "xlsx_package_check.py") + " " + sh(file));
    EXPECT_EQ(checked.status, 0) << checked.output;
}

// The checker itself finds what it is there to find.
TEST(SaveInterop, PackageCheckerFindsFaults) {
    ScratchDir dir;
    zip::Writer zip(time::system_clock());
    ASSERT_TRUE(zip.add("[Content_Types].xml",
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"r\"/>"
                        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"s\"/></Types>"));
    ASSERT_TRUE(zip.add("xl/worksheets/_rels/sheet1.xml.rels",
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"../drawings/drawing1.xml\"/></Relationships>"));
    ASSERT_TRUE(zip.add("xl/worksheets/sheet1.xml",
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                        "<cols><col min=\"1\" max=\"3\"/><col min=\"3\" max=\"4\"/></cols><sheetData/>"
                        "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"B2:C3\"/></mergeCells>"
                        "<dimension ref=\"A1\"/></worksheet>"));
    ASSERT_TRUE(zip.add("xl/styles.xml", "<styleSheet><broken></styleSheet>"));
    const auto file = dir.path() / "ruim.xlsx";
    spill(file, *zip.finish());
    const auto checked = run("/usr/bin/python3 " + sh(kScripts + "xlsx_package_check.py") + " " + sh(file));
    EXPECT_EQ(checked.status, 1);
    for (const char* problem : {"xl/styles.xml: xmllint", "alvo ausente ../drawings/drawing1.xml",
                                "xl/styles.xml: sem tipo de conteúdo", "<col> sobrepostos", "merges sobrepostos",
                                "count errado em mergeCells", "filhos fora da ordem"})
        EXPECT_NE(checked.output.find(problem), std::string::npos) << problem << "\n" << checked.output;
}

TEST(SaveInterop, OpenpyxlReadsTheModel) {
    ScratchDir dir;
    const auto file = saved(dir);
    const auto report = run("/usr/bin/python3 " + sh(kScripts + "saved_workbook_report.py") + " " + sh(file));
    ASSERT_EQ(report.status, 0) << report.output;
    const auto json = serde::parse_json(report.output);
    ASSERT_TRUE(json) << report.output;
    EXPECT_EQ(at(*json, "epoch1904").get_bool(), true);
    const auto& sheets = at(*json, "sheets");
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(text_of(at(sheets.items()[2], "state")), "veryHidden");
    EXPECT_EQ(text_of(at(sheets.items()[1], "state")), "visible");
    const auto& data = sheets.items()[0];
    EXPECT_EQ(text_of(at(data, "title")), "Dados");
    const auto& cells = at(data, "cells");
    const auto value = [&](std::string_view ref) -> const serde::Json& { return at(at(cells, ref), "value"); };

    const struct {
        std::string ref, text;
    } texts[] = {
        {"A1", "Nome"},
        {"E2", "#N/A"},
        {"E3", "#DIV/0!"},
        {"F3", "ab"},
        {"A4", "=SUM(B2:B3)"},
        {"B4", "=IF(B2>B3,\"maior\",\"menor\")"},
        {"C4", "=_xlfn.MAXIFS(B2:B3,B2:B3,\">0\")"},
        {"D4", "=_xlfn.TEXTJOIN(\"-\",TRUE,A2:A3)"},
        {"E4", "=ROUND(B2/3,2)"},
        {"C2", "2024-03-05T00:00:00"},
        {"C3", "2024-03-05T12:00:00"},
    };
    for (const auto& t : texts) EXPECT_EQ(text_of(value(t.ref)), t.text) << t.ref;
    EXPECT_EQ(value("B2").get_f64(), 12.5);
    EXPECT_EQ(value("D2").get_bool(), true);
    EXPECT_EQ(text_of(at(at(cells, "E2"), "type")), "e");
    EXPECT_EQ(text_of(at(at(cells, "E3"), "type")), "e");
    EXPECT_EQ(text_of(value("G2")), "=SUM(B2:B3*2)");
    EXPECT_EQ(text_of(at(at(cells, "G2"), "array")), "G2");
    EXPECT_EQ(text_of(at(at(cells, "F2"), "hyperlink")), "Outra!A1");
    EXPECT_EQ(text_of(at(at(cells, "D5"), "type")), "s");
    EXPECT_EQ(at(at(cells, "D5"), "quote_prefix").get_bool(), true);
    EXPECT_EQ(at(at(cells, "A1"), "quote_prefix").get_bool(), false);

    const auto& header = at(cells, "A1");
    EXPECT_EQ(at(header, "bold").get_bool(), true);
    EXPECT_EQ(text_of(at(header, "fill")), "FFFFFF00");
    EXPECT_EQ(text_of(at(header, "border_left")), "thin");
    EXPECT_EQ(text_of(at(header, "border_top")), "thin");
    EXPECT_EQ(text_of(at(header, "horizontal")), "center");
    EXPECT_EQ(text_of(at(header, "vertical")), "top");
    const auto& number = at(cells, "B2");
    EXPECT_EQ(text_of(at(number, "number_format")), "0.00");
    EXPECT_EQ(at(number, "italic").get_bool(), true);
    EXPECT_EQ(text_of(at(number, "underline")), "double");
    EXPECT_EQ(at(number, "strike").get_bool(), true);
    EXPECT_EQ(text_of(at(number, "font_color")), "FF0000FF");
    EXPECT_EQ(at(number, "font_size").get_f64(), 14);
    EXPECT_EQ(text_of(at(number, "font_name")), "Arial");
    EXPECT_EQ(at(number, "wrap").get_bool(), true);
    EXPECT_EQ(at(number, "rotation").get_f64(), 45);
    EXPECT_EQ(text_of(at(at(cells, "C2"), "number_format")), "yyyy-mm-dd");
    EXPECT_EQ(text_of(at(at(cells, "C3"), "number_format")), "dd/mm/yyyy hh:mm");

    ASSERT_EQ(at(data, "merges").size(), 1u);
    EXPECT_EQ(text_of(at(data, "merges").items()[0]), "A5:C5");
    EXPECT_EQ(text_of(at(data, "freeze")), "B2");
    ASSERT_EQ(at(data, "hidden_columns").size(), 1u);
    EXPECT_EQ(text_of(at(data, "hidden_columns").items()[0]), "I");
    ASSERT_EQ(at(data, "hidden_rows").size(), 1u);
    EXPECT_EQ(at(data, "hidden_rows").items()[0].get_f64(), 6);
    EXPECT_NEAR(*at(at(data, "widths"), "A").get_f64(), 20, 1.0 / 7);
    EXPECT_EQ(at(at(data, "heights"), "1").get_f64(), 24);
}

// LibreOffice recalculates on load what it cannot trust; its CSV export shows the values.
TEST(SaveInterop, LibreOfficeComputesTheSameValues) {
    ScratchDir dir;
    const auto file = saved(dir);
    const auto out = dir.path() / "csv";
    const auto converted = run("timeout 180 soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to csv --outdir " + sh(out) + " " + sh(file));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const std::string csv = slurp(out / "salvo.csv");
    // Row 4: the sum, the comparison, the newer functions and the rounding.
    EXPECT_NE(csv.find("19.5,maior,12.5,Ana-Bruno,4.17,TRUE"), std::string::npos) << csv;
    // Dates in the 1904 system land on the same days; the export writes date-times its own way.
    EXPECT_NE(csv.find("Ana,12.5,2024-03-05,TRUE,#N/A,ir para Outra,39"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Bruno,7,03/05/2024 12:00:00,FALSE,#DIV/0!,ab"), std::string::npos) << csv;
}

// Gnumeric, a second independent engine, reads the same values and recalculates the same results.
TEST(SaveInterop, GnumericComputesTheSameValues) {
    ScratchDir dir;
    const auto file = saved(dir);
    const auto csv = dir.path() / "gnumeric.csv";
    const auto converted = run("timeout 120 ssconvert --recalc " + sh(file) + " " + sh(csv));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const std::string text = slurp(csv);
    EXPECT_NE(text.find("19.5,maior,12.5,Ana-Bruno,4.17,TRUE"), std::string::npos) << text;
    // The 1904 dates land on the same days; Gnumeric writes dates its own way.
    EXPECT_NE(text.find("Ana,12.5,2024/03/05,TRUE,#N/A"), std::string::npos) << text;
    EXPECT_NE(text.find("Bruno,7,\"2024/03/05 12:00:00\",FALSE,#DIV/0!,ab"), std::string::npos) << text;
}

}  // namespace
}  // namespace ondrel::sheets::writer
