// Workbooks saved through the writer library and read back as package parts: refusals, data
// previews, the active sheet, what each kind of cell becomes, sheet layout, and which
// post-processing steps run.
#include "sheets/writer/workbook_writer.hpp"

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ondrel::sheets::writer {
namespace {

Sheet sheet_named(std::string name, std::vector<Row> rows = {}) {
    Sheet s;
    s.name = std::move(name);
    s.rows = RowList(std::move(rows));
    s.rows_loaded = true;
    return s;
}

Cell value_cell(CellValue v, FormatHandle f = nullptr) {
    Cell c(std::move(v));
    c.format = std::move(f);
    return c;
}

Cell formula_cell(std::string formula, CellValue cached = CellValue::empty()) {
    Cell c(std::move(cached));
    c.formula = std::move(formula);
    return c;
}

TextRun run(std::string text, bool bold) {
    TextRun r;
    r.text = std::move(text);
    r.bold = bold;
    return r;
}

FormatHandle bold() {
    CellFormat f;
    f.bold = true;
    return make_format(f);
}

std::string part(const std::string& package, std::string_view name) {
    auto archive = zip::Archive::open(std::make_shared<const std::string>(package));
    EXPECT_TRUE(archive);
    if (!archive) return {};
    auto text = zip::read_zip_entry(*archive, name);
    EXPECT_TRUE(text) << name;
    return text ? *text : std::string();
}

std::string saved_part(const Workbook& wb, std::string_view name) {
    auto bytes = write_workbook(wb);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    return bytes ? part(*bytes, name) : std::string();
}

TEST(WorkbookWriter, Refusals) {
    Workbook unloaded;
    unloaded.sheets = {sheet_named("A"), sheet_named("Prévia")};
    unloaded.sheets[1].rows_loaded = false;
    unloaded.previas_de_dados.push_back(PreviaDeDados{"Prévia", "b", 1});

    Workbook by_index;
    by_index.sheets = {sheet_named("A", {Row{{value_cell(CellValue::number(1), make_format_index(7))}}})};

    Workbook too_long;
    too_long.sheets = {sheet_named("Longa"), sheet_named("Outra")};
    too_long.sheets[0].rows = RowList(std::vector<Row>(kXlsxMaxRows + 1));
    too_long.sheets[1].rows = too_long.sheets[0].rows;

    const struct {
        const Workbook* wb;
        std::string want;
    } cases[] = {
        {&unloaded, "planilha \"Prévia\" não foi carregada (lazy loading) — salvar agora apagaria o conteúdo dela"},
        {&by_index,
         "planilha \"A\" traz formato por índice (format_id=7) que ninguém expandiu — salvar agora gravaria todas as "
         "células formatadas com o estilo default"},
        {&too_long,
         "a planilha \"Longa\" tem 1048577 linhas e o .xlsx comporta 1048576: 1 linha(s) ficariam de fora — salve como "
         "CSV para manter todas, ou confirme o corte"},
    };
    for (const auto& c : cases) {
        const auto result = write_workbook(*c.wb);
        ASSERT_FALSE(result) << c.want;
        EXPECT_NE(result.error().message().find(c.want), std::string::npos) << result.error().message();
    }

    too_long.accept_row_truncation = true;
    EXPECT_TRUE(write_workbook(too_long));
}

TEST(WorkbookWriter, PreviewsAndActiveSheet) {
    Workbook only_previews;
    only_previews.sheets = {sheet_named("P")};
    only_previews.previas_de_dados.push_back(PreviaDeDados{"P", "b", 1});
    only_previews.active_sheet = 0;
    const std::string lone = saved_part(only_previews, "xl/workbook.xml");
    EXPECT_NE(lone.find("name=\"Sheet1\""), std::string::npos) << lone;
    EXPECT_EQ(lone.find("name=\"P\""), std::string::npos);

    Workbook shifted;
    shifted.sheets = {sheet_named("P1"), sheet_named("A"), sheet_named("P2"), sheet_named("B")};
    shifted.previas_de_dados = {PreviaDeDados{"P1", "b", 1}, PreviaDeDados{"P2", "b", 1}};
    shifted.active_sheet = 3;
    const std::string wb = saved_part(shifted, "xl/workbook.xml");
    EXPECT_NE(wb.find("activeTab=\"1\""), std::string::npos) << wb;
    EXPECT_NE(part(*write_workbook(shifted), "xl/worksheets/sheet2.xml").find("tabSelected=\"1\""), std::string::npos);

    Workbook hidden_active;
    hidden_active.sheets = {sheet_named("A"), sheet_named("B")};
    hidden_active.sheets[1].visibility = SheetVisibility::hidden;
    hidden_active.active_sheet = 1;
    EXPECT_EQ(saved_part(hidden_active, "xl/workbook.xml").find("activeTab"), std::string::npos);
}

TEST(WorkbookWriter, CellContents) {
    Sheet s = sheet_named("Dados");
    s.merges = {MergeRange{1, 1, 2, 2}};  // B2:C3
    std::vector<Row> rows(6);
    rows[0].cells = {value_cell(CellValue::datetime("2024-03-05")), value_cell(CellValue::error("N/A")),
                     value_cell(CellValue::error("#DIV/0!")), value_cell(CellValue::datetime("05/03/2024"))};
    rows[1].cells = {Cell(), value_cell(CellValue::string("topo"))};
    rows[2].cells = {Cell(), value_cell(CellValue::string("perdido"), bold()), value_cell(CellValue::string("sumido"))};
    Cell array = formula_cell("SOMA(A1:A2*2)", CellValue::number(3));
    array.array_formula_mut() = ArrayFormula{"F6:E5 "};
    Cell link(CellValue::string("vai"));
    link.hyperlink_mut() = "#Dados!A1";
    Cell rich(CellValue::string("ab"));
    rich.rich_text_mut() = std::vector<TextRun>{run("a", true), run("b", false)};
    rows[3].cells = {formula_cell("SE(A1>0;0,1+0,2;\"x\")", CellValue::number(0.1 + 0.2)),
                     formula_cell("CONSULTA(\"select 7\")", CellValue::number(7)), link, rich,
                     formula_cell("XLOOKUP(1;A:A;B:B)", CellValue::boolean(true))};
    rows[4].cells = {Cell(), Cell(), Cell(), Cell(), array};
    s.rows = RowList(std::move(rows));
    Workbook wb;
    wb.sheets = {s};
    const std::string xml = saved_part(wb, "xl/worksheets/sheet1.xml");
    const std::string strings = saved_part(wb, "xl/sharedStrings.xml");

    EXPECT_NE(xml.find("<c r=\"A1\" s=\""), std::string::npos) << xml;  // date as number with a format
    EXPECT_NE(xml.find("<v>45356</v>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"B1\" t=\"e\"><v>#N/A</v></c>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"C1\" t=\"e\"><v>#DIV/0!</v></c>"), std::string::npos);
    EXPECT_NE(strings.find("<t>05/03/2024</t>"), std::string::npos);
    EXPECT_NE(strings.find("topo"), std::string::npos);
    EXPECT_EQ(strings.find("perdido"), std::string::npos);  // merge interior: format only
    EXPECT_EQ(strings.find("sumido"), std::string::npos);
    EXPECT_NE(xml.find("<f>IF(A1&gt;0,0.1+0.2,\"x\")</f><v>0.30000000000000004</v>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("select 7"), std::string::npos);  // query cells keep only their value
    EXPECT_NE(xml.find("<c r=\"B4\"><v>7</v></c>"), std::string::npos);
    EXPECT_NE(xml.find("location=\"Dados!A1\""), std::string::npos);
    EXPECT_NE(strings.find("<r><rPr><b/>"), std::string::npos);  // rich string, first run bold
    EXPECT_NE(xml.find("t=\"b\"><f>_xlfn.XLOOKUP(1,A:A,B:B)</f><v>1</v>"), std::string::npos);
    EXPECT_NE(xml.find("<f t=\"array\" ref=\"E5:F6\">SUM(A1:A2*2)</f>"), std::string::npos);
}

TEST(WorkbookWriter, ColumnLimitFailsTheSave) {
    Row row;
    row.cells.resize(16385);
    row.cells.back() = value_cell(CellValue::number(1));
    Workbook wb;
    wb.sheets = {sheet_named("A", {row})};
    const auto result = write_workbook(wb);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().starts_with("falha do libxlsxwriter: ")) << result.error().message();
}

TEST(WorkbookWriter, SheetLayout) {
    Sheet s = sheet_named("[ruim]");
    s.column_widths = {{0, 8.43}, {1, 9.140625}, {2, 0.05}, {3, -1}, {5, 9.140625}, {16384, 5}};
    s.column_hidden = {{1, true}, {4, false}};
    CellFormat italic;
    italic.italic = true;
    s.column_formats = {ColumnFormatRange{1, 2, italic}, ColumnFormatRange{5, 3, italic}};
    s.row_heights = {{0, 30}};
    s.row_hidden = {{0, true}, {1048576, true}};
    s.merges = {MergeRange{0, 0, 1, 1}, MergeRange{1, 1, 2, 2}, MergeRange{4, 4, 4, 4}};
    s.frozen_pane = FrozenPane{3, 1};
    s.show_gridlines = false;
    s.zoom = 400;
    s.tab_color = "FF112233";
    Workbook wb;
    wb.sheets = {s};
    FidelityScope scope;
    const std::string xml = saved_part(wb, "xl/worksheets/sheet1.xml");
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "nome_de_aba_trocado");
    EXPECT_NE(report[0].detail.find("[ruim]"), std::string::npos);

    // One <col> per column state: width, hidden flag and format do not overwrite each other.
    EXPECT_NE(xml.find("<col min=\"1\" max=\"1\" width=\"8.42578125\" customWidth=\"1\"/>"), std::string::npos) << xml;
    // The library writes a hidden column with width 0.
    EXPECT_NE(xml.find("<col min=\"2\" max=\"2\" width=\"0\" style=\"1\" hidden=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("hidden=\"1\" customWidth=\"1\"/><col min=\"3\" max=\"3\""), std::string::npos);
    EXPECT_EQ(xml.find("min=\"4\""), std::string::npos);
    EXPECT_NE(xml.find("<col min=\"6\" max=\"6\" width=\"9.140625\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<row r=\"1\" ht=\"30\" hidden=\"1\" customHeight=\"1\""), std::string::npos);
    EXPECT_NE(xml.find("<mergeCell ref=\"A1:B2\"/>"), std::string::npos);
    EXPECT_EQ(xml.find("B2:C3"), std::string::npos);  // overlaps A1:B2
    EXPECT_EQ(xml.find("E5:E5"), std::string::npos);
    EXPECT_NE(xml.find("<pane xSplit=\"3\" ySplit=\"1\" topLeftCell=\"D2\""), std::string::npos);
    EXPECT_NE(xml.find("showGridLines=\"0\""), std::string::npos);
    EXPECT_NE(xml.find("zoomScale=\"400\""), std::string::npos);
    EXPECT_NE(xml.find("<tabColor rgb=\"FF112233\"/>"), std::string::npos);
}

TEST(WorkbookWriter, StepsRunOnlyWhenNeeded) {
    Workbook plain;
    plain.sheets = {sheet_named("A", {Row{{value_cell(CellValue::number(1))}}})};
    EXPECT_TRUE(planned_steps(plain, false).empty());
    EXPECT_EQ(planned_steps(plain, true), std::vector<std::string_view>{"library_patches"});
    const auto bytes = write_workbook(plain);
    ASSERT_TRUE(bytes);
    // The library's own archive: its entries keep the library's order, with the content types first.
    auto archive = zip::Archive::open(std::make_shared<const std::string>(*bytes));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entries()[0].name, "[Content_Types].xml");

    Workbook styled = plain;
    styled.sheets = {sheet_named("A", {Row{{value_cell(CellValue::number(1), bold())}}})};
    styled.sheets[0].sort_state = SortState{"A1:A2", {}};
    EXPECT_EQ(planned_steps(styled, false), (std::vector<std::string_view>{"inject_fonts", "inject_sort_states"}));

    Workbook manual = plain;
    manual.calc.calc_mode = CalcMode::manual;
    EXPECT_EQ(planned_steps(manual, false), std::vector<std::string_view>{"inject_calc_pr"});
    EXPECT_NE(saved_part(manual, "xl/workbook.xml").find("calcMode=\"manual\""), std::string::npos);

    Workbook dated = plain;
    dated.date1904 = true;
    dated.sheets[0].rows = RowList({Row{{value_cell(CellValue::datetime("2024-03-05"))}}});
    dated.sheets.push_back(sheet_named("Oculta"));
    dated.sheets[1].visibility = SheetVisibility::very_hidden;
    CellFormat quoted;
    quoted.quote_prefix = true;
    dated.sheets[0].rows.make_mut()[0].cells.push_back(value_cell(CellValue::string("=1"), make_format(quoted)));
    const auto out = write_workbook(dated);
    ASSERT_TRUE(out);
    const std::string wb = part(*out, "xl/workbook.xml");
    EXPECT_NE(wb.find("date1904=\"1\""), std::string::npos) << wb;
    EXPECT_NE(wb.find("state=\"veryHidden\""), std::string::npos);
    EXPECT_NE(part(*out, "xl/worksheets/sheet1.xml").find("<v>43894</v>"), std::string::npos);
    EXPECT_NE(part(*out, "xl/styles.xml").find("quotePrefix=\"1\""), std::string::npos);
}

// Every part stays well-formed whatever bytes the model's texts hold.
TEST(WorkbookWriter, TextsTheXmlCannotHold) {
    Workbook wb;
    Cell link(CellValue::string("l"));
    link.hyperlink_mut() = "http://x/\x04y";
    wb.sheets = {sheet_named("A", {Row{{value_cell(CellValue::string("a\x01" "b\xff" "c\xef\xbf\xbf")),
                                        formula_cell("A1", CellValue::string("r\x02")), link}}})};
    const auto out = write_workbook(wb);
    ASSERT_TRUE(out);
    EXPECT_NE(part(*out, "xl/sharedStrings.xml").find("<t>a_x0001_b\xEF\xBF\xBD" "c</t>"), std::string::npos);
    EXPECT_NE(part(*out, "xl/worksheets/sheet1.xml").find("<f>A1</f><v>r</v>"), std::string::npos);
    EXPECT_NE(part(*out, "xl/worksheets/_rels/sheet1.xml.rels").find("Target=\"http://x/y\""), std::string::npos);
}

// The library merges a quote-prefixed format with an equal one without the flag; only the
// flagged cell may end up with quotePrefix.
TEST(WorkbookWriter, QuotePrefixBesideAnEqualFormat) {
    CellFormat plain;
    plain.bold = true;
    CellFormat quoted = plain;
    quoted.quote_prefix = true;
    Workbook wb;
    wb.sheets = {sheet_named("A", {Row{{value_cell(CellValue::string("=1"), make_format(quoted)),
                                        value_cell(CellValue::string("x"), make_format(plain))}}})};
    const auto out = write_workbook(wb);
    ASSERT_TRUE(out) << out.error().message();
    const std::string sheet = part(*out, "xl/worksheets/sheet1.xml");
    const std::string styles = part(*out, "xl/styles.xml");
    const auto style_of = [&](std::string_view ref) {
        const auto at = sheet.find(std::string("<c r=\"") + std::string(ref) + "\"");
        const auto s = sheet.find("s=\"", at);
        return std::stoi(sheet.substr(s + 3));
    };
    const auto xf = [&](int index) {
        auto at = styles.find("<cellXfs");
        for (int i = 0; i <= index; ++i) at = styles.find("<xf ", at + 1);
        return styles.substr(at, styles.find('>', at) - at);
    };
    EXPECT_NE(style_of("A1"), style_of("B1"));
    EXPECT_NE(xf(style_of("A1")).find("quotePrefix=\"1\""), std::string::npos) << styles;
    EXPECT_EQ(xf(style_of("B1")).find("quotePrefix"), std::string::npos) << styles;
}

}  // namespace
}  // namespace ondrel::sheets::writer
