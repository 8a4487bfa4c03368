// The lookups, the choice functions and the conditional aggregations against Gnumeric: the same
// formulas over the same cells, recalculated by ssconvert, give the same answers. Where ours
// differ by design, the row says what we answer and why; Gnumeric's answer is printed for the
// record but not asserted. (Gnumeric has no XLOOKUP or XMATCH; those are checked by the unit
// tests alone.)
#include "formula_differential.hpp"

#include "sheets/api/construction.hpp"

namespace ondrel::sheets::formula {
namespace {

// Columns A to H, rows 1 to 8: a number, "'" and a text, TRUE or FALSE, or "" for no cell.
// A: sorted keys   B: their names   C: texts for patterns   D: amounts   E: mixed kinds
// F: unsorted numbers   G: repeated sorted keys   H: their names
const std::vector<std::vector<const char*>> kColumns = {
    {"1", "3", "5", "7", "9"},
    {"'um", "'três", "'cinco", "'sete", "'nove"},
    {"'maçã", "'Maçaneta", "'banana", "'MAÇÃ", "'m?x", "'cab", "'abc", "'ab"},
    {"10", "20", "30", "40", "50", "60", "70", "80"},
    {"1", "2", "3", "'x", "'3", "TRUE", "", "'12"},
    {"10", "30", "20", "40"},
    {"3", "3", "3", "3", "5"},
    {"'g1", "'g2", "'g3", "'g4", "'g5"},
};

const testing::DifferentialRow kRows[] = {
    {"VLOOKUP(3,A1:B5,2,FALSE)"},
    {"VLOOKUP(4,A1:B5,2)"},
    {"VLOOKUP(4,A1:B5,2,TRUE)"},
    {"VLOOKUP(0,A1:B5,2)"},
    {"VLOOKUP(\"x\",A1:B5,2)"},
    {"VLOOKUP(3,A1:B5,3,FALSE)"},
    {"VLOOKUP(3,A1:B5,2.7,FALSE)"},
    {"VLOOKUP(\"AB*\",C1:D8,2,FALSE)"},
    {"VLOOKUP(\"m?x\",C1:D8,2,FALSE)"},
    {"VLOOKUP(\"BANANA\",C1:D8,2,FALSE)"},
    {"VLOOKUP(4,G1:H5,2)"},
    {"HLOOKUP(5,A3:B4,2,FALSE)"},
    {"HLOOKUP(5,A3:B4,3,FALSE)"},
    // Sorted searches: the last of equal keys, HLOOKUP sorted unless told otherwise, MATCH
    // walking a list until a value lies beyond the lookup value.
    {"VLOOKUP(3,G1:H5,2)"},
    {"HLOOKUP(6,A3:B4,2,TRUE)"},
    {"HLOOKUP(6,A3:B4,2)"},
    {"HLOOKUP(35,{10,20,30,40;1,2,3,4},2)"},
    {"HLOOKUP(5,{10,20,30,40;1,2,3,4},2)"},
    {"MATCH(25,F1:F4)"},
    {"MATCH(35,F1:F4,-1)"},
    {"MATCH(5,F1:F4,-1)"},
    {"MATCH(45,F1:F4,-1)"},
    {"MATCH(3,G1:G5)"},
    {"MATCH(3,G1:G5,1)"},
    {"MATCH(2,{1,2,3},0)"},
    {"MATCH(2.5,{1,2,3})"},
    {"MATCH(2.5,{3,2,1},-1)"},
    {"MATCH(\"b\",{\"a\",\"b\",\"c\"},0)"},
    {"INDEX(A1:B5,2,1)"},
    {"INDEX(A1:B5,6,1)"},
    {"INDEX(A1:A5,3)"},
    {"MATCH(\"ban*\",C1:C8,0)"},
    {"MATCH(\"BANANA\",C1:C8,0)"},
    {"MATCH(25,D1:D8)"},
    {"MATCH(5,D1:D8)"},
    {"MATCH(4,A1:A5,TRUE)"},
    {"MATCH(4,A1:A5,0)"},
    {"MATCH(3,G1:G5,0)"},
    {"MATCH(1,A1:B2,0)"},
    {"ADDRESS(3,28)"},
    {"ADDRESS(3,28,2)"},
    {"ADDRESS(3,28,3)"},
    {"ADDRESS(3,28,4)"},
    {"ADDRESS(0,1)"},
    {"INDIRECT(\"B2\")"},
    {"SUM(INDIRECT(\"A1:A3\"))"},
    {"INDIRECT(\"  \")"},
    {"SUM(OFFSET(A1,1,0,2,1))"},
    {"OFFSET(A1,1,1)"},
    {"OFFSET(A1,-1,0)"},
    {"CHOOSE(2,\"a\",\"b\")"},
    {"CHOOSE(2.9,\"a\",\"b\")"},
    {"CHOOSE(3,\"a\",\"b\")"},
    {"CHOOSE(1,\"a\",1/0)"},
    {"SWITCH(2,1,\"x\",2,\"y\")"},
    {"SWITCH(\"A\",\"a\",1)"},
    {"SWITCH(3,1,\"x\",\"none\")"},
    {"SWITCH(0.1+0.2,0.3,\"ok\")"},
    {"IFNA(NA(),5)"},
    {"IFNA(1/0,5)"},
    {"IFNA(VLOOKUP(4,A1:B5,2,FALSE),\"nada\")"},

    {"SUMIF(A1:A5,\">3\",D1:D5)"},
    {"SUMIF(A1:A5,\">=5\")"},
    {"SUMIF(A1:A5,\"<5\",D1:D5)"},
    {"SUMIF(A1:A5,5,D1:D5)"},
    {"SUMIF(A1:A5,\"5\",D1:D5)"},
    {"SUMIF(A1:A5,\"<>5\",D1:D5)"},
    {"SUMIF(C1:C8,\"ban*\",D1:D8)"},
    {"SUMIF(C1:C8,\"a?c\",D1:D8)"},
    {"SUMIF(C1:C8,\"m*\",D1:D8)"},
    {"SUMIF(C1:C8,\"*\",D1:D8)"},
    {"SUMIF(C1:C8,\"AB\",D1:D8)"},
    {"SUMIF(C1:C8,\"<>ab\",D1:D8)"},
    {"SUMIF(E1:E8,3,D1:D8)"},
    {"SUMIF(E1:E8,TRUE,D1:D8)"},
    {"AVERAGEIF(A1:A5,\">3\",D1:D5)"},
    {"AVERAGEIF(A1:A5,\">100\",D1:D5)"},
    {"AVERAGEIF(C1:C8,\"m*\")"},
    {"SUMIFS(D1:D8,A1:A8,\">1\",A1:A8,\"<9\")"},
    {"SUMIFS(D1:D8,C1:C8,\"m*\",D1:D8,\"<30\")"},
    {"SUMIFS(D1:D8,C1:C8,\"*a*\",F1:F8,\"<40\")"},
    {"AVERAGEIFS(D1:D8,C1:C8,\"*a*\")"},
    {"AVERAGEIFS(D1:D8,C1:C8,\"zz\")"},
    {"MAXIFS(D1:D8,C1:C8,\"*a*\")"},
    {"MINIFS(D1:D8,C1:C8,\"*a*\")"},
    {"MINIFS(D1:D5,A1:A5,\">2\",A1:A5,\"<8\")"},
    {"COUNTIF(C1:C8,\"m*\")"},
    {"COUNTIF(E1:E8,\"3\")"},
    {"COUNTIF(G1:G5,3)"},
    {"COUNTIFS(A1:A5,\">1\",D1:D5,\"<50\")"},
    // Criteria: operators compare numbers with numbers and texts with texts, "~" escapes a
    // wildcard, the empty criterion and "=" match blank cells, "<>" every other cell; ranges of
    // one function with several criteria have one shape.
    {"SUMIF(C1:C8,\"m~?x\",D1:D8)"},
    {"COUNTIF(C1:C8,\"*~*\")"},
    {"COUNTIF(C1:C8,\"m~~x\")"},
    {"SUMIF(E1:E8,\">1\",D1:D8)"},
    {"SUMIF(E1:E8,\">=10\",D1:D8)"},
    {"SUMIF(E1:E8,\"=3\",D1:D8)"},
    {"COUNTIF(E1:E8,\"=x\")"},
    {"COUNTIF(E1:E8,\"<>x\")"},
    {"COUNTIF(E1:E8,\"=TRUE\")"},
    {"SUMIF(E1:E8,\"\",D1:D8)"},
    {"COUNTIF(E1:E10,\"\")"},
    {"COUNTIF(E1:E8,\"=\")"},
    {"SUMIF(E1:E8,\"<>\",D1:D8)"},
    {"COUNTIF(E1:E8,\"<>\")"},
    {"COUNTIF(C1:C8,\">b\")"},
    {"COUNTIF(C1:C8,\">B\")"},
    {"COUNTIF(C1:C8,\"<=ab\")"},
    {"COUNTIF(E1:E8,\">x\")"},
    {"SUMIFS(D1:D4,A1:A2,\">0\")"},
    {"COUNTIFS(A1:A5,\">1\",D1:D4,\"<50\")"},

    // Text equality folds ASCII letters only: "MAÇÃ" is not "maçã" (the first row).
    {"VLOOKUP(\"MAÇÃ\",C1:D8,2,FALSE)", "40"},
    // A lookup text that reads as a number equals that number.
    {"VLOOKUP(\"3\",A1:B5,2,FALSE)", "três"},
    // VLOOKUP's fourth argument as text: "0" and "false" mean exact, other texts sorted.
    {"VLOOKUP(4,A1:B5,2,\"abc\")", "três"},
    {"VLOOKUP(4,A1:B5,2,\"0\")", "#N/A"},
    // INDEX with two arguments counts along a single row or column, a position 0 being the
    // first; a two-dimensional block, or a position 0 with a column, is refused.
    {"INDEX(A3:B3,2)", "cinco"},
    {"INDEX(A1:A5,0)", "1"},
    {"INDEX(A1:B2,2)", "#REF!"},
    {"INDEX(A1:B5,0,1)", "#VALUE!"},
    // ADDRESS writes the sheet text as given, never quoted, and refuses modes beyond 4.
    {"ADDRESS(1,1,1,TRUE,\"My Sheet\")", "My Sheet!$A$1"},
    {"ADDRESS(1,1,5)", "#VALUE!"},
    // A boolean compares with a number as 1 or 0 (as LibreOffice does; Gnumeric skips it).
    {"COUNTIF(E1:E8,\">0\")", "4"},
    // The value range of SUMIF takes the criteria range's shape from its top-left cell (as
    // LibreOffice does; Gnumeric refuses ranges of different shapes).
    {"SUMIF(A1:A5,\">3\",D1:D2)", "120"},
    {"SUMIF(A1:B2,\">1\",D1:D4)", "20"},
    {"AVERAGEIF(A1:A5,\">3\",D3)", "60"},
    // MAXIFS and MINIFS with nothing matching give 0.
    {"MAXIFS(D1:D8,C1:C8,\"zz\")", "0"},
};

CellValue stored(std::string_view written) {
    if (written == "TRUE" || written == "FALSE") return CellValue::boolean(written == "TRUE");
    if (written.front() == '\'') return CellValue::string(std::string(written.substr(1)));
    return CellValue::number(*parse_plain_number(written));
}

TEST(LookupInterop, AgreesWithGnumeric) {
    Workbook wb = default_workbook();
    Sheet sheet = new_sheet("Sheet1");
    auto& stored_rows = sheet.rows.make_mut();
    std::vector<testing::GnumericCell> cells;
    for (std::uint32_t col = 0; col < kColumns.size(); ++col) {
        for (std::uint32_t r = 0; r < kColumns[col].size(); ++r) {
            const std::string_view written = kColumns[col][r];
            if (written.empty()) continue;
            if (stored_rows.size() <= r) stored_rows.resize(r + 1);
            auto& row = stored_rows[r].cells;
            if (row.size() <= col) row.resize(col + 1);
            row[col] = Cell(stored(written));
            // Gnumeric's file has no plain boolean cell here: TRUE() and FALSE() give them.
            const bool truth = written == "TRUE" || written == "FALSE";
            cells.push_back({r, col, truth ? "=" + std::string(written) + "()" : std::string(written)});
        }
    }
    sheet.rows_loaded = true;
    wb.sheets.push_back(std::move(sheet));
    testing::expect_gnumeric_agreement(wb, std::move(cells), kRows, 10);
}

}  // namespace
}  // namespace ondrel::sheets::formula
