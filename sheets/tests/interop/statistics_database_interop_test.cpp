// The descriptive statistics, exclusive percentiles, AGGREGATE, the database functions and the
// workday calendars against Gnumeric: the same formulas over the same cells, recalculated by
// ssconvert, agree to a relative 1e-9. Where Gnumeric names a function differently or lacks it
// (AGGREGATE, the .INTL workday functions), the row gives the formula Gnumeric computes the same
// quantity with. Where our results differ by design, the row says what we answer and why.
#include "formula_differential.hpp"

#include "sheets/api/construction.hpp"

namespace ondrel::sheets::formula {
namespace {

// Cells by column, from row 1: a number, "'text", TRUE/FALSE, or an error text.
// A: numbers   B: a text, TRUE, -5   C: 7, #DIV/0!, 3   E:H a list   J onward: criteria ranges
struct Column {
    std::uint32_t col;
    std::vector<const char*> cells;
};
const Column kColumns[] = {
    {0, {"3", "1", "4", "1", "5", "9", "2", "6"}},
    {1, {"'abc", "TRUE", "-5"}},
    {2, {"7", "#DIV/0!", "3"}},
    {4, {"'Price", "10", "20", "30", "-5", "-7"}},
    {5, {"'Item", "'apple", "'Apricot", "'banana", "'apple pie", "'cherry"}},
    {6, {"'Qty", "1", "'2", "TRUE", "'x"}},
    {7, {"'Year", "2020", "2021", "2022", "2023", "2024"}},
    {9, {"'Item", "'=apple"}},
    {10, {"'Price", "'>15", "'<0"}},
    {11, {"'Item", "'a*"}},
    {12, {"'Price", "'>0"}},
    {13, {"'Year", "'>=2022"}},
    {14, {"'Price", "20"}},
    {15, {"'Item", "'<>apple"}},
    {16, {"'Price"}},
    {17, {"'Item", "'ap"}},
    {18, {"'Qty"}},
};

const testing::DifferentialRow kRows[] = {
    {"MAXA(B1:B3)"},
    {"MINA(B1:B3)"},
    {"AVERAGEA(B1:B3)"},
    {"VARA(B1:B3)"},
    {"STDEVA(B1:B3)"},
    {"MAXA(A1:A8,B1:B3)"},
    {"AVERAGEA(A1:A8,TRUE)"},
    {"AVEDEV(A1:A8)"},
    {"DEVSQ(A1:A8)"},
    {"GEOMEAN(A1:A8)"},
    {"HARMEAN(A1:A8)"},
    {"GEOMEAN(A1:A8,0)"},
    {"TRIMMEAN(A1:A8,0.3)"},
    {"TRIMMEAN(A1:A8,0.25)"},
    {"TRIMMEAN(A1:A8,0.5)"},
    {"RANK.AVG(1,A1:A8)"},
    {"RANK.AVG(6,A1:A8,1)"},
    {"COUNTBLANK(A1:D10)"},
    {"COUNTBLANK(B1:B5)"},
    // Error cells: COUNT passes them over, SUMPRODUCT and SUBTOTAL's sum stop at them.
    {"COUNT(C1:C3)"},
    {"COUNT(A1:C8)"},
    {"COUNT(C1:C3,1/0)"},
    {"SUBTOTAL(2,C1:C3)"},
    {"SUBTOTAL(3,C1:C3)"},
    {"SUBTOTAL(9,C1:C3)"},
    {"SUMPRODUCT(C1:C3,A1:A3)"},
    {"SUMPRODUCT(A1:A3,{1;1;1}/0)"},
    {"INDEX(FREQUENCY(A1:A8,{2,5}),1)"},
    {"INDEX(FREQUENCY(A1:A8,{2,5}),2)"},
    {"INDEX(FREQUENCY(A1:A8,{2,5}),3)"},
    {"PERCENTILE.EXC(A1:A8,0.3)"},
    {"PERCENTILE.EXC(A1:A8,0.5)"},
    {"PERCENTILE.EXC(A1:A8,0.1)"},
    {"PERCENTILE.EXC(A1:A8,0.9)"},
    {"QUARTILE.EXC(A1:A8,1)"},
    {"QUARTILE.EXC(A1:A8,3)"},
    {"QUARTILE.EXC(A1:A8,4)"},
    {"PERCENTRANK(A1:A8,4)"},
    {"PERCENTRANK(A1:A8,3.5,2)"},
    {"PERCENTRANK(A1:A8,1)"},
    {"PERCENTRANK(A1:A8,8.2,5)"},
    {"PERCENTRANK(A1:A8,10)"},
    {"PERCENTRANK.INC(A1:A8,7)", "", "PERCENTRANK(A1:A8,7)"},
    // AGGREGATE with nothing to leave out computes what the plain functions do.
    {"AGGREGATE(1,4,A1:A8)", "", "AVERAGE(A1:A8)"},
    {"AGGREGATE(2,4,A1:A8,B1:B3)", "", "COUNT(A1:A8,B1:B3)"},
    {"AGGREGATE(3,4,A1:A8,B1:B3)", "", "COUNTA(A1:A8,B1:B3)"},
    {"AGGREGATE(4,4,A1:A8)", "", "MAX(A1:A8)"},
    {"AGGREGATE(5,4,A1:A8)", "", "MIN(A1:A8)"},
    {"AGGREGATE(6,4,A1:A8)", "", "PRODUCT(A1:A8)"},
    {"AGGREGATE(7,4,A1:A8)", "", "STDEV(A1:A8)"},
    {"AGGREGATE(8,4,A1:A8)", "", "STDEVP(A1:A8)"},
    {"AGGREGATE(9,4,A1:A8)", "", "SUM(A1:A8)"},
    {"AGGREGATE(10,4,A1:A8)", "", "VAR(A1:A8)"},
    {"AGGREGATE(11,4,A1:A8)", "", "VARP(A1:A8)"},
    {"AGGREGATE(12,4,A1:A8)", "", "MEDIAN(A1:A8)"},
    {"AGGREGATE(13,4,A1:A8)", "", "MODE(A1:A8)"},
    {"AGGREGATE(14,4,A1:A8,3)", "", "LARGE(A1:A8,3)"},
    {"AGGREGATE(15,4,A1:A8,3)", "", "SMALL(A1:A8,3)"},
    {"AGGREGATE(16,4,A1:A8,0.3)", "", "PERCENTILE(A1:A8,0.3)"},
    {"AGGREGATE(17,4,A1:A8,1)", "", "QUARTILE(A1:A8,1)"},
    {"AGGREGATE(18,4,A1:A8,0.3)", "", "PERCENTILE.EXC(A1:A8,0.3)"},
    {"AGGREGATE(19,4,A1:A8,3)", "", "QUARTILE.EXC(A1:A8,3)"},
    // Errors ignored: the same as the function over the cells without the error.
    {"AGGREGATE(9,6,C1:C3)", "", "SUM(C1,C3)"},
    {"AGGREGATE(4,6,C1:C3)", "", "MAX(C1,C3)"},
    {"AGGREGATE(4,4,C1:C3)", "", "MAX(C1:C3)"},
    // The database functions over E1:I6 with the criteria ranges of J onward.
    {"DSUM(E1:H6,\"Price\",J1:J2)"},
    {"DSUM(E1:H6,1,K1:K3)"},
    {"DSUM(E1:H6,1,L1:M2)"},
    {"DSUM(E1:H6,\"Year\",N1:N2)"},
    {"DSUM(E1:H6,1,O1:O2)"},
    {"DSUM(E1:H6,1,P1:P2)"},
    {"DSUM(E1:H6,1,R1:R2)"},
    {"DCOUNTA(E1:H6,3,S1:S2)"},
    {"DAVERAGE(E1:H6,1,K1:K3)"},
    {"DCOUNT(E1:H6,1,K1:K3)"},
    {"DCOUNTA(E1:H6,2,K1:K3)"},
    {"DMAX(E1:H6,1,K1:K3)"},
    {"DMIN(E1:H6,1,K1:K3)"},
    {"DPRODUCT(E1:H6,1,K1:K3)"},
    {"DSTDEV(E1:H6,1,K1:K3)"},
    {"DVAR(E1:H6,1,K1:K3)"},
    {"DGET(E1:H6,4,J1:J2)"},
    // Workday calendars: Gnumeric's WORKDAY and NETWORKDAYS take the weekend as seven flags,
    // Sunday first.
    {"WORKDAY.INTL(45296,1)", "", "WORKDAY(45296,1)"},
    {"WORKDAY.INTL(45295,1,7)", "", "WORKDAY(45295,1,,{0,0,0,0,0,1,1})"},
    {"WORKDAY.INTL(45296,-7,\"0000011\")", "", "WORKDAY(45296,-7,,{1,0,0,0,0,0,1})"},
    {"WORKDAY.INTL(45296,25,11,{45299,45300})", "", "WORKDAY(45296,25,{45299,45300},{1,0,0,0,0,0,0})"},
    {"WORKDAY.INTL(45296,-40,\"1000001\")", "", "WORKDAY(45296,-40,,{1,1,0,0,0,0,0})"},
    {"NETWORKDAYS.INTL(45292,45320)", "", "NETWORKDAYS(45292,45320)"},
    {"NETWORKDAYS.INTL(45292,45320,11)", "", "NETWORKDAYS(45292,45320,,{1,0,0,0,0,0,0})"},
    {"NETWORKDAYS.INTL(45292,45400,\"0010100\",{45300,45301})", "", "NETWORKDAYS(45292,45400,{45300,45301},{0,0,0,1,0,1,0})"},
    {"NETWORKDAYS.INTL(0,5)", "", "NETWORKDAYS(0,5)"},
    {"DAYS360(45322,45352)"},
    {"DAYS360(45322,45352,TRUE)"},
    {"DAYS360(45291,45688)"},
    {"DAYS360(45322,45291)"},
    {"DAYS360(44985,45016,TRUE)"},
    {"ISOWEEKNUM(44197)"},
    {"ISOWEEKNUM(43829)"},
    {"ISOWEEKNUM(45657)"},
    {"ISOWEEKNUM(45300)"},
    // A value that is not in the list has no rank.
    {"RANK.AVG(7,A1:A8)", "#N/A"},
    // Several matching rows are an error for DGET, which must find exactly one.
    {"DGET(E1:H6,1,K1:K3)", "#NUM!"},
    // Counting from a later date to an earlier one gives a negative count.
    {"NETWORKDAYS.INTL(45320,45292,11)", "-25", "NETWORKDAYS(45320,45292,,{1,0,0,0,0,0,0})"},
    // A criteria range of headers only selects every row.
    {"DSUM(E1:H6,1,Q1:Q1)", "48"},
    // The field's numbers include texts that read as numbers and booleans (1, "2" and TRUE).
    {"DCOUNT(E1:H6,3,S1:S2)", "3"},
    {"DSUM(E1:H6,3,S1:S2)", "4"},
    // Too few numbers for a spread is a division by zero, as for STDEV and VAR.
    {"DSTDEV(E1:H6,1,J1:J2)", "#DIV/0!"},
    // A field that names no column is a wrong argument value.
    {"DSUM(E1:H6,\"Nope\",J1:J2)", "#VALUE!"},
    // Bins are counted in the order they are given; Gnumeric sorts them first.
    {"INDEX(FREQUENCY(A1:A8,{5,1}),1)", "4"},
    // From the last day of February the US method counts the 31st of the end month as the 30th.
    {"DAYS360(44985,45016)", "30"},
};

CellValue our_cell(std::string_view described) {
    if (described.starts_with('\'')) return CellValue::string(std::string(described.substr(1)));
    if (described.starts_with('#')) return CellValue::error(std::string(described));
    if (described == "TRUE" || described == "FALSE") return CellValue::boolean(described == "TRUE");
    return CellValue::number(*parse_plain_number(described));
}

// Gnumeric's file holds numbers and formulas; texts, booleans and errors are written as the
// formulas that yield them.
std::string their_cell(std::string_view described) {
    if (described.starts_with('\'')) {
        std::string quoted;
        for (const char c : described.substr(1)) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return "=\"" + quoted + "\"";
    }
    if (described == "#DIV/0!") return "=1/0";
    if (described == "TRUE" || described == "FALSE") return "=" + std::string(described) + "()";
    return std::string(described);
}

TEST(StatisticsDatabaseInterop, AgreesWithGnumeric) {
    Workbook wb = default_workbook();
    Sheet sheet = new_sheet("Sheet1");
    auto& rows = sheet.rows.make_mut();
    std::vector<testing::GnumericCell> cells;
    for (const Column& column : kColumns) {
        for (std::uint32_t r = 0; r < column.cells.size(); ++r) {
            if (rows.size() <= r) rows.resize(r + 1);
            auto& row = rows[r].cells;
            if (row.size() <= column.col) row.resize(column.col + 1);
            row[column.col] = Cell(our_cell(column.cells[r]));
            cells.push_back({r, column.col, their_cell(column.cells[r])});
        }
    }
    sheet.rows_loaded = true;
    wb.sheets.push_back(std::move(sheet));
    testing::expect_gnumeric_agreement(wb, std::move(cells), kRows, 20);
}

}  // namespace
}  // namespace ondrel::sheets::formula
