// Conditional formats, fonts, fills, auto filters and sort states saved by our writer and read by
// independent programs: openpyxl reads the rules in the same precedence with their differential
// formats, the fonts with only the properties the model sets, one fill per pattern, the filter
// criteria of every kind with the hidden rows and the sort state, and the defined names; the
// package checker passes; LibreOffice prints only the print area;
// LibreOffice re-saves the file with its rules and filter; and the formatting workbook written by
// openpyxl reads the same after it went through our reader and writer, its sheet protection,
// data validations, outline and print settings included; so does LibreOffice's re-save of it.
#include "core/tests/interop/zip_tools.hpp"
#include "serde/json.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;
using sheets::testing::at;
using sheets::testing::list;
using sheets::testing::member_at;

const std::string kFormatScripts = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/";

Cell number_cell(double v, std::optional<CellFormat> f = std::nullopt) {
    Cell c(CellValue::number(v));
    if (f) c.format = make_format(*f);
    return c;
}

Sheet grid(std::string name, std::size_t rows, std::size_t cols) {
    Sheet s;
    s.name = std::move(name);
    s.rows_loaded = true;
    std::vector<Row> list(rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) list[r].cells.push_back(number_cell(static_cast<double>(r * 10 + c)));
    s.rows = RowList(std::move(list));
    return s;
}

ConditionalFormatRule cf(std::string range, std::uint32_t priority, CfRuleKind kind, bool stop = false) {
    ConditionalFormatRule r;
    r.range = std::move(range);
    r.priority = priority;
    r.kind = std::move(kind);
    r.stop_if_true = stop;
    return r;
}

// The eight kinds, listed out of priority order, with a multi-range area, stop-if-true, bold
// switched off and alignments; fonts with some properties set; pattern fills.
Sheet rules_sheet() {
    Sheet s = grid("Regras", 10, 6);
    CfCellIs between;
    between.op = CfOperator::between;
    between.formula1 = "5";
    between.formula2 = "20";
    between.format.bold = false;
    between.format.background_color = "FFC7CE";
    between.format.align_horizontal = "center";
    CfExpression even;
    even.formula = "=MOD(LIN();2)=0";
    even.format.font_color = "9C0006";
    even.format.align_vertical = "top";
    CfDuplicateValues dup;
    dup.format.italic = false;
    dup.format.background_color = "C6EFCE";
    CfTopN bottom3;
    bottom3.rank = 3;
    bottom3.bottom = true;
    CfAboveAverage below;
    below.above = false;
    below.equal_average = true;
    below.format.font_color = "006100";
    CfColorScale scale;
    scale.min_color = "F8696B";
    scale.mid_color = "FFEB84";
    scale.max_color = "63BE7B";
    scale.cfvos = {CfvoType::min(), CfvoType::percentile(50), CfvoType::max()};
    CfDataBar bar;
    bar.min = CfvoType::num(0);
    bar.max = CfvoType::max();
    bar.color = "638EC6";
    bar.show_value = false;
    CfIconSetRule rating;
    rating.icon_set = CfIconSet::rating4;
    rating.cfvos = {CfvoType::percent(0), CfvoType::percent(25), CfvoType::percent(50), CfvoType::percent(75)};
    CfCellIs above_a1;
    above_a1.formula1 = "=A1";
    above_a1.format.bold = true;
    s.conditional_formats = {cf("B2:B10,D2:D10", 3, between), cf("A2:F10", 1, even, true), cf("C2:C10", 2, dup),
                             cf("B2:B10", 4, bottom3),        cf("C2:C10", 5, below),      cf("D2:D10", 6, scale),
                             cf("E2:E10", 7, bar),            cf("F2:F10", 8, rating),     cf("A2:A10", 9, above_a1)};
    auto& rows = s.rows.make_mut();
    CellFormat bold;
    bold.bold = true;
    CellFormat italic14;
    italic14.italic = true;
    italic14.font_size = 14;
    CellFormat arial;
    arial.font_family = "Arial";
    CellFormat dark;
    dark.pattern_type = "darkGray";
    dark.bg_color = "FF0000";
    CellFormat light = dark;
    light.pattern_type = "lightGray";
    rows[0].cells[0].format = make_format(bold);
    rows[1].cells[0].format = make_format(italic14);
    rows[2].cells[0].format = make_format(arial);
    rows[3].cells[0].format = make_format(dark);
    rows[4].cells[0].format = make_format(light);
    return s;
}

// One column of each kind of criterion, rows listed as filtered, and a sort state.
Sheet filters_sheet() {
    Sheet s = grid("Filtros", 10, 8);
    std::vector<FilterColumn> columns(8);
    for (std::uint32_t i = 0; i < 8; ++i) columns[i].col_id = i;
    columns[0].allowed_values = {"10", ""};
    columns[1].conditions = {{FilterOp::gt, "1"}, {FilterOp::lt, "90"}};
    columns[1].conditions_and = true;
    columns[2].top10 = Top10Filter{false, true, 30, std::nullopt};
    columns[3].color = ColorFilter{true, "FFFF00", std::nullopt};
    columns[4].dynamic = DynamicFilter{"aboveAverage", std::nullopt, std::nullopt};
    columns[5].icon = IconFilter{"3Arrows", 1};
    columns[6].conditions = {{FilterOp::not_contains, "x"}};
    columns[7].conditions = {{FilterOp::starts_with, "ab"}};
    std::reverse(columns.begin(), columns.end());  // written in col_id order whatever the list order
    s.auto_filter = AutoFilter{"A1:H10", columns, std::nullopt, std::vector<std::uint32_t>{2, 5}, std::nullopt};
    s.sort_state = SortState{"A2:H10", {SortCondition{"C2:C10", true}}};
    return s;
}

// A filter the library expresses: the rows it rejects are hidden at the save.
Sheet simple_filter_sheet() {
    Sheet s = grid("Simples", 6, 2);
    FilterColumn values;
    values.col_id = 1;
    values.allowed_values = {"21", "41"};
    s.auto_filter = AutoFilter{"A1:B6", {values}, std::nullopt, std::nullopt, std::nullopt};
    return s;
}

serde::Json report(const std::filesystem::path& file) {
    const auto out = run("/usr/bin/python3 " + sh(kFormatScripts + "cf_filter_report.py") + " " + sh(file));
    EXPECT_EQ(out.status, 0) << out.output;
    auto json = serde::parse_json(out.output);
    EXPECT_TRUE(json) << out.output;
    return json ? std::move(*json) : serde::Json();
}

// A path into the report's sheets ("0/rules/...") or, from "names", into its defined names.
std::string json_at(const serde::Json& root, std::string_view path) {
    if (path.starts_with("names")) return serde::to_json_text(member_at(root, path));
    return serde::to_json_text(member_at(at(root, "sheets"), path));
}

std::filesystem::path save_to(const ScratchDir& dir, const Workbook& wb, const std::string& name) {
    const auto bytes = write_workbook(wb);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    const auto path = dir.path() / name;
    spill(path, bytes ? *bytes : std::string());
    return path;
}

// With the workbook-level parts the save adds (scenarios, document properties) and sheet-level
// elements of other passes around the filter, so that the package checker sees them together.
Workbook model_workbook() {
    Workbook wb;
    wb.sheets = {rules_sheet(), filters_sheet(), simple_filter_sheet()};
    wb.scenarios = {Scenario{"Otimista", {ScenarioCell{"B2", "10"}}}};
    wb.core_properties = ooxml::CorePropertiesEdit{};
    wb.core_properties->title = "Formatos";
    SheetProtection protection;
    protection.sheet = true;
    wb.sheets[1].protection = protection;
    DataValidation list;
    list.type = "list";
    list.sqref = "J2:J10";
    list.formula1 = "\"a;b\"";
    wb.sheets[1].data_validations = {list};
    wb.sheets[1].row_outline_levels = {{3, 1}};
    wb.named_ranges = make_named_ranges({NamedRange{"Total", "=SOMA(Regras!$B$2:$B$10)", std::nullopt, false, ""},
                                         NamedRange{"Local", "=Filtros!$A$1", 1, false, ""},
                                         NamedRange{"Oculto", "=1", std::nullopt, true, ""}});
    wb.sheets[0].page_setup = PageSetup{};
    wb.sheets[0].page_setup->print_area = "$A$1:$B$3";
    return wb;
}

TEST(FormatsSaveInterop, OpenpyxlReadsTheModel) {
    ScratchDir dir;
    const auto file = save_to(dir, model_workbook(), "formatos_salvos.xlsx");
    const auto checked = run("/usr/bin/python3 " + sh(kFormatScripts + "xlsx_package_check.py") + " " + sh(file));
    EXPECT_EQ(checked.status, 0) << checked.output;

    const serde::Json json = report(file);
    const struct {
        std::string path, want;
    } cases[] = {
        // Precedence follows the model's priorities, not the list order.
        {"0/rules/0/type", R"("expression")"},
        {"0/rules/0/formula", R"(["MOD(ROW(),2)=0"])"},
        {"0/rules/0/stop", "true"},
        {"0/rules/0/dxf/font_color", R"("FF9C0006")"},
        {"0/rules/0/dxf/valign", R"("top")"},
        {"0/rules/1/type", R"("duplicateValues")"},
        {"0/rules/1/dxf/italic", "false"},
        {"0/rules/2/type", R"("cellIs")"},
        {"0/rules/2/range", R"("B2:B10 D2:D10")"},
        {"0/rules/2/operator", R"("between")"},
        {"0/rules/2/formula", R"(["5","20"])"},
        {"0/rules/2/dxf/bold", "false"},
        {"0/rules/2/dxf/fill", R"("FFFFC7CE")"},
        {"0/rules/2/dxf/halign", R"("center")"},
        {"0/rules/3/type", R"("top10")"},
        {"0/rules/3/rank", "3"},
        {"0/rules/3/bottom", "true"},
        {"0/rules/4/type", R"("aboveAverage")"},
        {"0/rules/4/above", "false"},
        {"0/rules/4/equal_average", "true"},
        {"0/rules/5/type", R"("colorScale")"},
        {"0/rules/5/colors", R"(["FFF8696B","FFFFEB84","FF63BE7B"])"},
        {"0/rules/5/cfvos/1", R"({"type":"percentile","val":"50.0"})"},
        {"0/rules/6/type", R"("dataBar")"},
        {"0/rules/6/show_value", "false"},
        {"0/rules/6/colors", R"(["FF638EC6"])"},
        {"0/rules/7/icon_set", R"("4Rating")"},
        {"0/rules/7/cfvos/3", R"({"type":"percent","val":"75.0"})"},
        {"0/rules/8/formula", R"(["A1"])"},
        {"0/rules/8/dxf/bold", "true"},
        // Fonts say what the model sets; one fill per pattern of the same colour.
        {"0/cells/A1/bold", "true"},
        {"0/cells/A1/name", "null"},
        {"0/cells/A1/size", "null"},
        {"0/cells/A2/size", "14.0"},
        {"0/cells/A2/name", "null"},
        {"0/cells/A3/name", R"("Arial")"},
        {"0/cells/A3/size", "null"},
        {"0/cells/A4/pattern", R"("darkGray")"},
        {"0/cells/A4/fg", R"("FFFF0000")"},
        {"0/cells/A5/pattern", R"("lightGray")"},
        {"0/cells/A5/fg", R"("FFFF0000")"},
        // Filters of every kind, in col_id order.
        {"1/filter/ref", R"("A1:H10")"},
        {"1/filter/columns/0", R"({"blank":true,"col":0,"values":["10"]})"},
        {"1/filter/columns/1",
         R"({"and":true,"col":1,"custom":[{"operator":"greaterThan","val":"1"},{"operator":"lessThan","val":"90"}]})"},
        {"1/filter/columns/2/top10", R"({"percent":true,"top":false,"val":30.0})"},
        {"1/filter/columns/3/color/cell", "true"},
        {"1/filter/columns/3/color/fill/fill_fg", R"("FFFFFF00")"},
        {"1/filter/columns/4/dynamic", R"({"type":"aboveAverage","val":null})"},
        {"1/filter/columns/5/icon", R"({"id":1,"set":"3Arrows"})"},
        {"1/filter/columns/6/custom", R"([{"operator":"notEqual","val":"*x*"}])"},
        {"1/filter/columns/7/custom", R"([{"operator":"equal","val":"ab*"}])"},
        {"1/hidden_rows", "[3,6]"},
        {"1/sort", R"({"conditions":[["C2:C10",true]],"ref":"A2:H10"})"},
        {"2/filter/columns/0/values", R"(["21","41"])"},
        {"2/hidden_rows", "[2,4,6]"},
        // Defined names: global, sheet-scoped and hidden (openpyxl moves the print area to its sheet).
        {"names/0", R"(["Local","Filtros!$A$1",1,false])"},
        {"names/1", R"(["Oculto","1",null,true])"},
        {"names/2", R"j(["Total","SUM(Regras!$B$2:$B$10)",null,false])j"},
        {"names/3", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_at(json, c.path), c.want) << c.path;
    EXPECT_EQ(list(member_at(at(json, "sheets"), "0/rules")).size(), 9u);
}

TEST(FormatsSaveInterop, LibreOfficeResave) {
    ScratchDir dir;
    const auto file = save_to(dir, model_workbook(), "formatos_salvos.xlsx");
    const auto out = dir.path() / "lo";
    const auto converted = run("soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(out) + " " + sh(file));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const serde::Json json = report(out / "formatos_salvos.xlsx");
    EXPECT_EQ(list(member_at(at(json, "sheets"), "0/rules")).size(), 9u) << json_at(json, "0/rules");
    EXPECT_EQ(json_at(json, "1/filter/ref"), R"("A1:H10")");
    EXPECT_EQ(json_at(json, "1/hidden_rows"), "[3,6]");
    EXPECT_EQ(json_at(json, "2/hidden_rows"), "[2,4,6]");
}

// LibreOffice prints only the print area: the PDF holds the cells inside it and none outside.
TEST(FormatsSaveInterop, PdfShowsOnlyThePrintArea) {
    ScratchDir dir;
    Workbook wb;
    Sheet sheet;
    sheet.name = "Impressao";
    sheet.rows_loaded = true;
    sheet.rows = RowList({Row{{Cell(CellValue::string("dentro")), Cell(CellValue::string("fora"))}}});
    sheet.page_setup = PageSetup{};
    sheet.page_setup->print_area = "$A$1:$A$1";
    wb.sheets.push_back(std::move(sheet));
    const auto file = save_to(dir, wb, "area.xlsx");
    const auto converted = run("soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to pdf --outdir " + sh(dir.path()) + " " + sh(file));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const auto text = run("pdftotext " + sh(dir.path() / "area.pdf") + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find("dentro"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find("fora"), std::string::npos) << text.output;
}

// The formatting workbook openpyxl writes, opened and saved by us, reads the same: rule types,
// operators, formulas, precedence and formats; filter criteria and sort state. Two differences
// are the model's: a containsText rule is opened as the expression it stands for, and a top-10
// rule keeps no format of its own.
void expect_round_trip(const ScratchDir& dir, const std::filesystem::path& source) {
    SCOPED_TRACE(source.string());
    auto opened = reader::read_workbook(std::make_shared<const std::string>(slurp(source)), std::nullopt);
    ASSERT_TRUE(opened) << opened.error().display();
    const auto saved = save_to(dir, *opened, source.stem().string() + "_" + source.parent_path().filename().string() + "_resalvo.xlsx");

    const serde::Json before = report(source);
    const serde::Json after = report(saved);
    std::vector<std::string> want, got;
    for (const serde::Json& r : list(member_at(at(before, "sheets"), "0/rules"))) {
        std::string text = serde::to_json_text(r);
        if (at(r, "type").get_string() == "containsText") {
            text.replace(text.find(R"("operator":"containsText")"), 25, R"("operator":null)");
            text.replace(text.find(R"("type":"containsText")"), 21, R"("type":"expression")");
        }
        if (at(r, "type").get_string() == "top10") {
            const auto from = text.find(R"("dxf":{)");
            text.replace(from, text.find('}', from) + 1 - from, R"("dxf":null)");
        }
        want.push_back(std::move(text));
    }
    for (const serde::Json& r : list(member_at(at(after, "sheets"), "0/rules"))) got.push_back(serde::to_json_text(r));
    EXPECT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) EXPECT_EQ(got[i], want[i]) << "rule " << i;
    EXPECT_EQ(json_at(after, "0/filter"), json_at(before, "0/filter"));
    EXPECT_EQ(json_at(after, "0/sort"), json_at(before, "0/sort"));
    EXPECT_EQ(json_at(after, "0/hidden_rows"), json_at(before, "0/hidden_rows"));

    // The sheet protection (SHA-512 verifiers and flags) and the data validations, as openpyxl
    // reads them.
    const auto formatting = [](const std::filesystem::path& file) {
        const auto out = run("/usr/bin/python3 " + sh(kFormatScripts + "formatting_report.py") + " " + sh(file));
        EXPECT_EQ(out.status, 0) << out.output;
        auto json = serde::parse_json(out.output);
        return json ? std::move(*json) : serde::Json();
    };
    const serde::Json theirs = formatting(source);
    const serde::Json ours = formatting(saved);
    EXPECT_EQ(json_at(ours, "protection"), json_at(theirs, "protection"));
    EXPECT_EQ(json_at(ours, "validations"), json_at(theirs, "validations"));
    // Outline levels and hidden flags; widths go through the writer's pixel rounding.
    const auto outline = [](const serde::Json& report, std::string_view key) {
        std::vector<std::string> out;
        for (const serde::Json& line : list(at(report, key)))
            if (at(line, "hidden").as_bool() || at(line, "level").get_u64() != 0u)
                out.push_back(serde::to_json_text(at(line, "min")) + serde::to_json_text(at(line, "max")) +
                          serde::to_json_text(at(line, "row")) + serde::to_json_text(at(line, "hidden")) +
                          serde::to_json_text(at(line, "level")));
        return out;
    };
    EXPECT_EQ(outline(ours, "columns"), outline(theirs, "columns"));
    // Print settings, the print area and titles among them.
    for (const std::string_view key : {"margins", "orientation", "paper_size", "scale", "fit_to_width", "fit_to_height",
                                       "fit_to_page", "header_texts", "row_breaks", "col_breaks", "print_area",
                                       "title_rows", "title_cols"})
        EXPECT_EQ(serde::to_json_text(at(at(ours, "page"), key)), serde::to_json_text(at(at(theirs, "page"), key))) << key;
    EXPECT_EQ(outline(ours, "rows"), outline(theirs, "rows"));
}

TEST(FormatsSaveInterop, FormattingWorkbookRoundTrip) {
    ScratchDir dir;
    const auto source = dir.path() / "formatos.xlsx";
    const auto made = run("/usr/bin/python3 " + sh(kFormatScripts + "formatting_workbook.py") + " " + sh(source));
    ASSERT_EQ(made.status, 0) << made.output;
    expect_round_trip(dir, source);
    const auto out = dir.path() / "lo";
    const auto converted = run("soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(out) + " " + sh(source));
    ASSERT_EQ(converted.status, 0) << converted.output;
    expect_round_trip(dir, out / "formatos.xlsx");
}

}  // namespace
}  // namespace ondrel::sheets::writer
