#include "sheets/api/construction.hpp"
#include "sheets/model/a1.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondrel::sheets {
namespace {

TEST(Construction, NewWorkbookHoldsOneLoadedSheetAndDefaults) {
    Workbook a = api::new_workbook();
    Workbook b = api::new_workbook();
    ASSERT_EQ(a.sheets.size(), 1u);
    const Sheet& s = a.sheets[0];
    EXPECT_EQ(s.name, "Plan1");
    EXPECT_TRUE(s.rows_loaded);
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.max_col, 0u);
    EXPECT_EQ(s.visibility, SheetVisibility::visible);
    EXPECT_FALSE(s.zoom || s.tab_color || s.show_gridlines || s.default_row_height || s.source_name ||
                 s.print_setup_raw || s.auto_filter || s.page_setup);
    EXPECT_FALSE(a.active_sheet || a.default_font || a.protection || a.core_properties || a.origem_sqlite ||
                 a.workbook_xml_raw);
    EXPECT_FALSE(a.date1904);
    EXPECT_FALSE(a.accept_row_truncation);
    EXPECT_EQ(a.calc.iterate, false);
    EXPECT_EQ(a.calc.iterate_count, 100u);
    EXPECT_EQ(a.calc.iterate_delta, 0.001);
    EXPECT_FALSE(a.calc.calc_mode || a.calc.full_calc_on_load || a.calc.calc_on_save);
    ASSERT_NE(a.named_ranges, nullptr);
    EXPECT_TRUE(a.named_ranges->empty());
    EXPECT_EQ(a.preserved_parts, PreservedParts{});

    // Two workbooks share nothing: editing one's rows leaves the other's alone.
    a.sheets[0].rows.make_mut().push_back(Row{{Cell(CellValue::number(1))}});
    EXPECT_TRUE(b.sheets[0].rows.empty());
    EXPECT_NE(a.named_ranges, b.named_ranges);
}

TEST(Construction, NewSheetKeepsNameAsGivenAndWorkbookWithSheetAppends) {
    EXPECT_EQ(new_sheet("").name, "");
    EXPECT_EQ(new_sheet("  Vendas 2024 ").name, "  Vendas 2024 ");
    EXPECT_EQ(new_sheet("Dados"), new_sheet_owned("Dados"));

    Workbook w = workbook_with_sheet(api::empty_workbook(), new_sheet("B"));
    w = workbook_with_sheet(std::move(w), new_sheet("C"));
    ASSERT_EQ(w.sheets.size(), 3u);
    EXPECT_EQ(w.sheets[0].name, "Plan1");
    EXPECT_EQ(w.sheets[1].name, "B");
    EXPECT_EQ(w.sheets[2].name, "C");
}

TEST(Construction, ParseCalcMode) {
    const struct {
        const char* text;
        std::optional<CalcMode> mode;
    } cases[] = {
        {"auto", CalcMode::auto_},       {" Manual\t", CalcMode::manual},
        {"AUTONOTABLE", CalcMode::auto_no_table}, {"autoNoTable", CalcMode::auto_no_table},
        {"\u00a0manual\u3000", CalcMode::manual}, {"automatic", std::nullopt},
        {"auto_no_table", std::nullopt}, {"manuall", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_calc_mode(c.text), c.mode) << c.text;
}

TEST(Construction, BlobValueIsItsPlaceholderText) {
    EXPECT_EQ(blob_cell_value(), CellValue::string("[blob]"));
}

TEST(Construction, LimitTo15DigitsCutsNeverRounds) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        double out;
    } cases[] = {
        {0.30000000000000004, 0.3},
        {0.6666666666666666, 0.666666666666666},
        {-1234567.8901234567, -1234567.89012345},
        {0.1, 0.1},
        {1e308, 1e308},
        {5e-324, 5e-324},
        {123456789012345.0, 123456789012345.0},
        {1234567890123456.0, 1234567890123450.0},
        {-inf, -inf},
    };
    for (const auto& c : cases) EXPECT_EQ(limit_to_15_digits(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(limit_to_15_digits(std::nan(""))));
    EXPECT_TRUE(std::signbit(limit_to_15_digits(-0.0)));
}

TEST(A1, ParsesWithinTheGridOnly) {
    const struct {
        const char* text;
        std::optional<A1Cell> cell;
    } cases[] = {
        {"A1", A1Cell{0, 0, false, false}},
        {"XFD1048576", A1Cell{1048575, 16383, false, false}},
        {"xfd1048576", A1Cell{1048575, 16383, false, false}},
        {"$B$7", A1Cell{6, 1, true, true}},
        {"b$7", A1Cell{6, 1, true, false}},
        {"$AA10", A1Cell{9, 26, false, true}},
        {"XFE1", std::nullopt},
        {"A1048577", std::nullopt},
        {"AAAA1", std::nullopt},
        {"A0", std::nullopt},
        {"A", std::nullopt},
        {"12", std::nullopt},
        {"A1B", std::nullopt},
        {"A+1", std::nullopt},
        {"$$A1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_a1_cell(c.text), c.cell) << c.text;

    EXPECT_EQ(parse_a1_range("C3:A1"), (A1Range{A1Cell{0, 0}, A1Cell{2, 2}}));
    EXPECT_EQ(parse_a1_range("B2"), (A1Range{A1Cell{1, 1}, A1Cell{1, 1}}));
    EXPECT_FALSE(parse_a1_range("A1:"));
}

TEST(A1, FormatsColumnsInBijectiveBase26) {
    const struct {
        std::uint32_t row, col;
        const char* text;
    } cases[] = {{0, 0, "A1"}, {9, 25, "Z10"}, {0, 26, "AA1"}, {0, 701, "ZZ1"}, {0, 702, "AAA1"},
                 {1048575, 16383, "XFD1048576"}};
    for (const auto& c : cases) {
        EXPECT_EQ(format_cell_ref(c.row, c.col), c.text);
        EXPECT_EQ(parse_a1_cell(c.text), (A1Cell{c.row, c.col}));
    }
}

TEST(A1, QuotesSheetNamesThatNeedIt) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Plan1", "Plan1"},   {"_x9", "_x9"},           {"", ""},
                 {"Vendas 2024", "'Vendas 2024'"}, {"2024", "'2024'"}, {"O'Brien", "'O''Brien'"},
                 {"Preço", "'Preço'"}};
    for (const auto& c : cases) EXPECT_EQ(quote_sheet_name(c.in), c.out) << c.in;
}

TEST(SheetLookup, ExactNameFirstThenCaseInsensitive) {
    Workbook w = default_workbook();
    for (const char* name : {"dados", "Dados", "ÁREA", "Plan1"}) w.sheets.push_back(new_sheet(name));
    EXPECT_EQ(find_sheet_index(w.sheets, "Dados"), 1u);
    EXPECT_EQ(find_sheet_index(w.sheets, "DADOS"), 0u);
    EXPECT_EQ(find_sheet_index(w.sheets, "área"), 2u);
    EXPECT_EQ(find_sheet_index(w.sheets, "Plan2"), std::nullopt);
}

TEST(Model, RowsAreSharedUntilFirstWrite) {
    Sheet a = new_sheet("A");
    a.rows.make_mut().push_back(Row{{Cell(CellValue::string("x"))}});
    Sheet b = a;
    EXPECT_TRUE(a.rows.same_list(b.rows));
    b.rows.make_mut()[0].cells[0].value = CellValue::number(2);
    EXPECT_FALSE(a.rows.same_list(b.rows));
    EXPECT_EQ(a.rows->at(0).cells[0].value, CellValue::string("x"));
    EXPECT_EQ(b.rows->at(0).cells[0].value, CellValue::number(2));
}

TEST(Model, CellCopyCopiesTextsAndSharesFormat) {
    Cell c(CellValue::error("#N/A"));
    c.formula = "PROCV(A1;B:C;2;0)";
    CellFormat bold;
    bold.bold = true;
    c.format = make_format(bold);
    c.hyperlink_mut() = "https://exemplo.com.br";
    TextRun run;
    run.text = "a";
    run.bold = true;
    c.rich_text_mut() = std::vector<TextRun>{run};
    Cell d = c;
    EXPECT_EQ(d, c);
    EXPECT_EQ(d.format, c.format);
    d.hyperlink_mut()->append("/x");
    EXPECT_EQ(*c.hyperlink(), "https://exemplo.com.br");
    EXPECT_EQ(d.value.kind(), CellValueKind::error);
    EXPECT_EQ(d.value.text(), "#N/A");
    EXPECT_FALSE(Cell().hyperlink());
    EXPECT_EQ(Cell().value.kind(), CellValueKind::empty);
}

}  // namespace
}  // namespace ondrel::sheets
