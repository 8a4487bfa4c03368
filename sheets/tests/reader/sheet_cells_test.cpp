#include "sheets/reader/rich_text.hpp"
#include "sheets/reader/shared_formula.hpp"
#include "sheets/reader/sheet_cells.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondrel::sheets::reader {
namespace {

std::string sheet_xml(const std::string& rows, const std::string& after = "") {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

CellFormat date_format() {
    CellFormat f;
    f.num_format = "dd/mm/yyyy";
    return f;
}

struct Fixture {
    SharedStrings strings;
    std::vector<FormatHandle> formats{nullptr, make_format(date_format())};
    bool date1904 = false;
    std::uint64_t max_cell_slots = kMaxCellSlots;

    Result<SheetCells, std::string> read(const std::string& rows, const std::string& after = "") const {
        return read_sheet_cells(sheet_xml(rows, after), CellReadContext{strings, formats, date1904, max_cell_slots});
    }
};

const Cell& at(const SheetCells& s, std::size_t r, std::size_t c) { return s.rows.at(r).cells.at(c); }

TEST(SheetCells, EveryValueKind) {
    Fixture fx;
    fx.strings.texts = {"zero", "Ação"};
    fx.strings.runs.resize(2);
    struct Case {
        std::string cell;
        CellValue want;
    };
    const std::vector<Case> cases{
        {"<c r=\"A1\"><v>2.5</v></c>", CellValue::number(2.5)},
        {"<c r=\"A1\" t=\"n\"><v>-1E3</v></c>", CellValue::number(-1000)},
        {"<c r=\"A1\" t=\"s\"><v>1</v></c>", CellValue::string("Ação")},
        {"<c r=\"A1\" t=\"s\"><v> 0 </v></c>", CellValue::string("zero")},
        {"<c r=\"A1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>", CellValue::string("ab")},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>in &lt;line&gt;</t></is></c>", CellValue::string("in <line>")},
        {"<c r=\"A1\" t=\"b\"><v>1</v></c>", CellValue::boolean(true)},
        {"<c r=\"A1\" t=\"b\"><v>0</v></c>", CellValue::boolean(false)},
        {"<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", CellValue::error("#DIV/0!")},
        {"<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", CellValue::error("#N/A")},
        {"<c r=\"A1\" t=\"d\"><v>2024-02-29T10:30:00</v></c>", CellValue::datetime("2024-02-29T10:30:00")},
        {"<c r=\"A1\" s=\"1\"><v>45000.5</v></c>", CellValue::datetime("2023-03-15T12:00:00")},
        {"<c r=\"A1\" s=\"1\"><v>61</v></c>", CellValue::datetime("1900-03-01T00:00:00")},
    };
    for (const Case& c : cases) {
        auto got = fx.read("<row r=\"1\">" + c.cell + "</row>");
        ASSERT_TRUE(got) << c.cell << ": " << got.error();
        EXPECT_EQ(at(*got, 0, 0).value, c.want) << c.cell;
    }
}

TEST(SheetCells, MalformedCellBlocksNameTheFault) {
    Fixture fx;
    fx.strings.texts = {"x"};
    fx.strings.runs.resize(1);
    struct Case {
        std::string rows;
        std::string error;
    };
    const std::vector<Case> cases{
        {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>", "célula A1: índice de texto compartilhado inexistente: \"7\""},
        {"<row r=\"1\"><c r=\"B1\" t=\"b\"><v>yes</v></c></row>", "célula B1: valor lógico inválido: \"yes\""},
        {"<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>", "célula A1: número inválido: \"1,5\""},
        {"<row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row>", "célula A1: tipo de célula desconhecido: t=\"zz\""},
        {"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "referência de célula inválida: r=\"XFE1\""},
        {"<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>", "referência de célula inválida: r=\"A0\""},
        {"<row r=\"0\"/>", "linha inválida: r=\"0\""},
    };
    for (const Case& c : cases) {
        auto got = fx.read(c.rows);
        ASSERT_FALSE(got) << c.rows;
        EXPECT_EQ(got.error(), c.error);
    }
    EXPECT_FALSE(fx.read("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"));  // mismatched end tag
}

TEST(SheetCells, RowsAreNotPaddedAndPositionsFollowWithoutR) {
    Fixture fx;
    auto got = fx.read("<row r=\"2\"><c r=\"C2\"><v>1</v></c></row>"
                       "<row><c><v>2</v></c><c><v>3</v></c></row>"
                       "<row r=\"5\"><c r=\"A5\"/><c r=\"B5\" s=\"1\"/></row>");
    ASSERT_TRUE(got) << got.error();
    ASSERT_EQ(got->rows.size(), 5u);
    EXPECT_TRUE(got->rows[0].cells.empty());
    EXPECT_EQ(got->rows[1].cells.size(), 3u);
    EXPECT_EQ(at(*got, 2, 1).value, CellValue::number(3));
    EXPECT_EQ(got->rows[3].cells.size(), 0u);
    // A5 has neither value nor format and is not kept; B5 exists by its style alone.
    ASSERT_EQ(got->rows[4].cells.size(), 2u);
    EXPECT_TRUE(at(*got, 4, 1).value.is_empty());
    EXPECT_TRUE(at(*got, 4, 1).format);
}

TEST(SheetCells, FormulasSharedArrayAndDataTable) {
    Fixture fx;
    auto got = fx.read(
        "<row r=\"1\"><c r=\"A1\"><f>SUM(B1:C1)*1.5</f><v>3</v></c>"
        "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1+$A$1+A$1+$A1+Sheet2!A1+\"A1\"</f><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>2</v></c>"
        "<c r=\"C2\"><f>IF(A2,1,2)</f><v></v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c>"
        "<c r=\"D3\"><f t=\"array\" ref=\"D3:E4\">A1:A2*2</f><v>2</v></c>"
        "<c r=\"F3\"><f t=\"dataTable\" ref=\"F3:F9\" dt2D=\"1\" dtr=\"TRUE\" r1=\"A1\" r2=\"A2\"/><v>0</v></c></row>");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(at(*got, 0, 0).formula, "SOMA(B1:C1)*1,5");
    EXPECT_EQ(at(*got, 0, 1).formula, "A1+$A$1+A$1+$A1+Sheet2!A1+\"A1\"");
    EXPECT_EQ(at(*got, 1, 1).formula, "A2+$A$1+A$1+$A2+Sheet2!A2+\"A1\"");
    EXPECT_EQ(at(*got, 2, 1).formula, "A3+$A$1+A$1+$A3+Sheet2!A3+\"A1\"");
    // A formula without a cached value keeps its cell, even past the last valued row or column.
    EXPECT_TRUE(at(*got, 2, 1).value.is_empty());
    EXPECT_EQ(at(*got, 1, 2).formula, "SE(A2;1;2)");
    EXPECT_EQ(at(*got, 2, 3).array_formula(), ArrayFormula{"D3:E4"});
    ASSERT_EQ(got->data_tables.size(), 1u);
    const DataTable& t = got->data_tables[0];
    EXPECT_EQ(t.range, "F3:F9");
    EXPECT_EQ(t.r1, "A1");
    EXPECT_EQ(t.r2, "A2");
    EXPECT_TRUE(t.dt2d);
    EXPECT_FALSE(t.dtr);
}

TEST(SheetCells, MergesAfterTheCellBlock) {
    Fixture fx;
    auto got = fx.read("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                       "<mergeCells count=\"3\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"D4\"/>"
                       "<mergeCell ref=\"bad\"/></mergeCells>");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->merges, (std::vector<MergeRange>{{0, 0, 1, 1}, {3, 3, 3, 3}}));
}

TEST(SheetCells, DatesFollowTheWorkbookDateSystem) {
    struct Case {
        double serial;
        bool date1904;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases{
        {45000.5, false, "2023-03-15T12:00:00"},
        {45000.5, true, "2027-03-16T12:00:00"},
        {60, false, "1900-02-28T00:00:00"},
        {61, false, "1900-03-01T00:00:00"},
        {-0.25, false, "1899-12-29T18:00:00"},
        {0.999999, false, "1899-12-31T00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), false, "1899-12-30T00:00:00"},
        {1e12, false, std::nullopt},
        {-1e6, false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(serial_to_datetime_text(c.serial, c.date1904), c.want) << c.serial;

    Fixture fx;
    fx.date1904 = true;
    auto got = fx.read("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1e12</v></c></row>");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(at(*got, 0, 0).value, CellValue::datetime("1904-01-01T00:00:00"));
    EXPECT_EQ(at(*got, 0, 1).value, CellValue::number(1e12));  // no date: the number stays
}

TEST(SheetCells, SlotBudgetRefusesBeforeAllocating) {
    Fixture fx;
    std::string rows;
    fx.max_cell_slots = 100'000;
    // Each row names only its last column: 16,384 slots a row, so the seventh row exceeds the budget.
    for (int r = 1; r <= 7; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
    auto got = fx.read(rows);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "planilha grande demais para a memória");
}

TEST(SharedFormula, ShiftsOnlyRelativeReferences) {
    struct Case {
        std::string formula;
        int dr;
        int dc;
        std::string want;
    };
    const std::vector<Case> cases{
        {"A1+B2", 1, 1, "B2+C3"},
        {"$A1+A$1+$A$1", 2, 2, "$A3+C$1+$A$1"},
        {"SUM(A1:B2)", 3, 0, "SUM(A4:B5)"},
        {"LOG10(A1)", 1, 0, "LOG10(A2)"},
        {"'My Sheet'!A1&\"B1\"", 1, 0, "'My Sheet'!A2&\"B1\""},
        {"Table1[[#This Row],[A1]]", 1, 0, "Table1[[#This Row],[A1]]"},
        {"1E3+A1", 0, 1, "1E3+B1"},
        {"taxa_A1", 1, 0, "taxa_A1"},
    };
    for (const Case& c : cases) EXPECT_EQ(shift_formula_text(c.formula, c.dr, c.dc), c.want) << c.formula;
}

TEST(RichText, SharedStringItems) {
    const std::string xml =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"9\">"
        "<si><t>plain</t></si>"
        "<si/>"
        "<si><r><t>one</t></r><r><t>two</t></r></si>"
        "<si>\n  <r>\n    <rPr><b/><sz val=\"11.5\"/><color rgb=\"FFFF0000\"/><rFont val=\"Arial\"/>"
        "<u/><vertAlign val=\"superscript\"/></rPr>\n    <t xml:space=\"preserve\"> bold </t>\n  </r>\n"
        "<rPh sb=\"0\" eb=\"1\"><t>yomi</t></rPh></si>"
        "<si><r><t>lone</t></r></si>"
        "<si><r><rPr><b val=\"0\"/><i val=\"True\"/><color theme=\"1\"/><sz val=\"abc\"/><u val=\"none\"/></rPr>"
        "<t>x</t></r></si>"
        "</sst>";
    auto got = read_shared_strings(xml);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->texts, (std::vector<std::string>{"plain", "", "onetwo", " bold ", "lone", "x"}));
    EXPECT_FALSE(got->runs[0]);
    EXPECT_FALSE(got->runs[1]);
    ASSERT_TRUE(got->runs[2]);
    TextRun one;
    one.text = "one";
    TextRun two;
    two.text = "two";
    EXPECT_EQ(*got->runs[2], (std::vector<TextRun>{one, two}));
    ASSERT_TRUE(got->runs[3]);
    const TextRun& bold = got->runs[3]->at(0);
    EXPECT_EQ(bold.text, " bold ");
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ(bold.font_size, 11.5);
    EXPECT_EQ(bold.color, "FF0000");
    EXPECT_EQ(bold.font_family, "Arial");
    EXPECT_EQ(bold.underline, parse_underline("single"));
    EXPECT_EQ(bold.vert_align, "superscript");
    EXPECT_FALSE(got->runs[4]);
    ASSERT_TRUE(got->runs[5]);
    const TextRun& x = got->runs[5]->at(0);
    EXPECT_FALSE(x.bold);
    EXPECT_TRUE(x.italic);
    EXPECT_EQ(x.color, std::nullopt);
    EXPECT_EQ(x.font_size, std::nullopt);
    EXPECT_EQ(x.underline, std::nullopt);

    auto bad = read_shared_strings("<sst><si><t>x</si></sst>");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("sharedStrings: "));
}

TEST(RichText, CellsTakeRunsFromSharedAndInlineStrings) {
    Fixture fx;
    fx.strings = *read_shared_strings("<sst><si/><si><r><rPr><i/></rPr><t>a</t></r><r><t>b</t></r></si></sst>");
    auto got = fx.read("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>1</v></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>in</t></r><r><t>line</t></r></is></c></row>");
    ASSERT_TRUE(got) << got.error();
    ASSERT_TRUE(at(*got, 0, 0).rich_text());
    EXPECT_EQ(at(*got, 0, 0).value, CellValue::string("ab"));
    EXPECT_TRUE(at(*got, 0, 0).rich_text()->at(0).italic);
    EXPECT_FALSE(at(*got, 0, 1).rich_text());  // a number that happens to be a rich item's index
    EXPECT_EQ(at(*got, 0, 2).value, CellValue::string("inline"));
    ASSERT_TRUE(at(*got, 0, 2).rich_text());
    EXPECT_EQ(at(*got, 0, 2).rich_text()->size(), 2u);
}

}  // namespace
}  // namespace ondrel::sheets::reader
