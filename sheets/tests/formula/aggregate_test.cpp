#include "function_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// Plan1, with row 4 hidden:
// A: 1 2 [=SUBTOTAL 3] 4 5
// B: [=1+aggregate 10] 20 [=AGREGAR 30]      (subtotal formulas in either language)
// C: 7 #DIV/0! 3
// D: 1 to 10
// E: texts only
// F: 3 1 4 1 5
// G: 3 1 #N/A [99, hidden] 4 [=SUBTOTAL 100] 1 5  -- option 3 leaves exactly the numbers of F
// H: a date-time that reads, one that does not
// Plan2: D: 1 to 10, nothing hidden.
Workbook aggregate_workbook() {
    Workbook wb = testing::workbook({{"Plan1",
                                      {{"1", "10", "7", "1", "'a", "3", "3", "@2024-01-15"},
                                       {"2", "20", "#DIV/0!", "2", "'b", "1", "1", "@junk"},
                                       {"3", "30", "3", "3", "'c", "4", "#N/A"},
                                       {"4", "", "", "4", "", "1", "99"},
                                       {"5", "", "", "5", "", "5", "4"},
                                       {"", "", "", "6", "", "", "100"},
                                       {"", "", "", "7", "", "", "1"},
                                       {"", "", "", "8", "", "", "5"},
                                       {"", "", "", "9"},
                                       {"", "", "", "10"}}},
                                     {"Plan2", {{"", "", "", "1"}, {"", "", "", "2"}, {"", "", "", "3"}, {"", "", "", "4"},
                                                {"", "", "", "5"}, {"", "", "", "6"}, {"", "", "", "7"}, {"", "", "", "8"},
                                                {"", "", "", "9"}, {"", "", "", "10"}}}});
    Sheet& sheet = wb.sheets[0];
    auto& rows = sheet.rows.make_mut();
    rows[2].cells[0].formula = "SUBTOTAL(9;A1:A2)";
    rows[0].cells[1].formula = "1+aggregate(9;4;C1)";
    rows[2].cells[1].formula = "AGREGAR(9;4;C1:C2)";
    rows[5].cells[6].formula = "subtotal(109;G1:G5)";
    sheet.row_hidden[3] = true;
    sheet.row_hidden[4] = false;
    return wb;
}

// SUBTOTAL leaves out cells that are subtotals themselves (A3), and with 101 to 111 the hidden
// row 4 too.
TEST(Aggregate, SubtotalLeavesOutSubtotalsAndHiddenRows) {
    const Workbook wb = aggregate_workbook();
    const testing::FormulaCase cases[] = {
        {"SUBTOTAL(9;D1:D10)", "55"},
        {"SUBTOTAL(109;D1:D10)", "51"},
        {"SUBTOTAL(101;D1:D5)", "2.75"},
        {"SUBTOTAL(103;D1:D10)", "9"},
        {"SUBTOTAL(9;A1:A5)", "12"},
        {"SUBTOTAL(109;A1:A5)", "8"},
        {"SUBTOTAL(106;D1:D5)", "30"},
    };
    testing::expect_results(wb, cases);
}

TEST(Aggregate, NineteenFunctionsOverWhatTheOptionsLeave) {
    const Workbook wb = aggregate_workbook();
    // F holds 3 1 4 1 5 plainly; G holds the same numbers among an error, a hidden row and a
    // subtotal, which option 3 leaves out. Both columns must give the same answers.
    struct Row {
        const char* call;  // with the reference written as %
        const char* result;
    };
    const Row rows[] = {
        {"1, %", "2.8"},          {"2, %", "5"},
        {"3, %", "5"},            {"4, %", "5"},
        {"5, %", "1"},            {"6, %", "60"},
        {"7, %", "~1.7888543819998317"},
        {"8, %", "~1.6"},         {"9, %", "14"},
        {"10, %", "~3.2"},        {"11, %", "~2.56"},
        {"12, %", "3"},           {"13, %", "1"},
        {"14, %, 2", "4"},        {"15, %, 2", "1"},
        {"14, %, 5.9", "1"},      {"15, %, 6", "#NUM!"},
        {"16, %, 0.4", "~2.2"},   {"16, %, 1.1", "#NUM!"},
        {"17, %, 3", "4"},        {"17, %, 0", "1"},
        {"17, %, 5", "#NUM!"},    {"18, %, 0.4", "~1.8"},
        {"18, %, 0.5", "3"},      {"18, %, 0.1", "#NUM!"},
        {"19, %, 1", "1"},        {"19, %, 3.5", "4.5"},
        {"19, %, 0", "#NUM!"},    {"14, %", "#VALUE!"},
        {"14, %, 0", "#NUM!"},    {"16, %, \"x\"", "#VALUE!"},
    };
    for (const Row& row : rows) {
        for (const char* source : {"F1:F5", "G1:G8"}) {
            std::string call = row.call;
            call.replace(call.find('%'), 1, source);
            const std::string options = std::string(source) == "F1:F5" ? "0" : "3";
            const std::string formula = "AGGREGATE(" + call.substr(0, call.find(',')) + ", " + options +
                                        call.substr(call.find(',')) + ")";
            const FunctionCase c{formula.c_str(), row.result};
            check_cases(wb, std::span(&c, 1));
        }
    }
}

TEST(Aggregate, HiddenRowsErrorsAndNestedSubtotals) {
    const Workbook wb = aggregate_workbook();
    const FunctionCase cases[] = {
        // Subtotal cells: skipped under options 0 to 3, whatever the case or language of the name.
        {"AGGREGATE(9, 0, A1:A5)", "12"},
        {"AGGREGATE(9, 4, A1:A5)", "15"},
        {"AGGREGATE(9, 0, B1:B3)", "20"},
        {"AGGREGATE(9, 4, B1:B3)", "60"},
        {"AGGREGATE(3, 2, B1:B3)", "1"},
        // Hidden rows: skipped under the odd options, and only on one sheet.
        {"AGGREGATE(9, 5, D1:D10)", "51"},
        {"AGGREGATE(9, 1, D1:D10)", "51"},
        {"AGGREGATE(9, 4, D1:D10)", "55"},
        {"AGGREGATE(9, 5, Plan1:Plan2!D1:D10)", "110"},
        {"AGGREGATE(9, 5, D3:D5, D4)", "8"},
        {"AGGREGATE(9, 4, D3:D5, D4)", "16"},
        {"AGGREGATE(9, 5, Plan2!D1:D10)", "55"},
        // Errors: returned under options 0, 1, 4 and 5, ignored under the others.
        {"AGGREGATE(4, 6, C1:C3)", "7"},
        {"AGGREGATE(4, 2, C1:C3)", "7"},
        {"AGGREGATE(4, 4, C1:C3)", "#DIV/0!"},
        {"AGGREGATE(4, 1, C1:C3)", "#DIV/0!"},
        {"AGGREGATE(3, 7, C1:C3)", "2"},
        {"AGGREGATE(9, 2, {1, #N/A, 3})", "4"},
        {"AGGREGATE(9, 0, {1, #N/A, 3})", "#N/A"},
        // G under every option: 3 1 #N/A [99 hidden] 4 [100 subtotal] 1 5.
        {"AGGREGATE(9, 0, G1:G8)", "#N/A"},
        {"AGGREGATE(9, 1, G1:G8)", "#N/A"},
        {"AGGREGATE(9, 2, G1:G8)", "113"},
        {"AGGREGATE(9, 3, G1:G8)", "14"},
        {"AGGREGATE(9, 6, G1:G8)", "213"},
        {"AGGREGATE(9, 7, G1:G8)", "114"},
        // Values that are not numbers.
        {"AGGREGATE(6, 0, E1:E3)", "1"},
        {"AGGREGATE(4, 0, E1:E3)", "0"},
        {"AGGREGATE(1, 0, E1:E3)", "#DIV/0!"},
        {"AGGREGATE(3, 0, E1:E3)", "3"},
        {"AGGREGATE(9, 0, H1:H2)", "45306"},
        {"AGGREGATE(2, 0, H1:H2)", "1"},
        {"AGGREGATE(3, 0, H1:H2)", "2"},
        {"AGGREGATE(13, 0, {1,2,2,3,3})", "2"},
        {"AGGREGATE(13, 0, {1,2,3})", "#N/A"},
        {"AGGREGATE(12, 0, E1:E3)", "#NUM!"},
        {"AGGREGATE(7, 0, F1)", "#DIV/0!"},
        {"AGGREGATE(8, 0, E1:E3)", "#DIV/0!"},
        // Arguments.
        {"AGGREGATE(9, 0, A1)", "1"},
        {"AGGREGATE(9, 0, F1:F2, F3)", "8"},
        {"AGGREGATE(14, 0, F1:F5, 2, F1:F2)", "4"},
        {"AGGREGATE(9, 0, {1,2,3})", "6"},
        {"AGGREGATE(9, 0, 5)", "#VALUE!"},
        {"AGGREGATE(9, 6, 5, F1)", "3"},
        {"AGGREGATE(9, 6, Missing!A1:A3)", "#REF!"},
        {"AGGREGATE(9, 6, F1, Missing!A1:A3)", "#REF!"},
        {"AGGREGATE(20, 0, A1)", "#VALUE!"},
        {"AGGREGATE(0, 0, A1)", "#VALUE!"},
        {"AGGREGATE(1, 8, A1)", "#VALUE!"},
        {"AGGREGATE(1, -1, A1)", "#VALUE!"},
        {"AGGREGATE(1.9, 0.5, F1:F2)", "2"},
        {"AGGREGATE(\"x\", 0, A1)", "#VALUE!"},
        {"AGGREGATE(#N/A, \"x\", A1)", "#N/A"},
        {"AGGREGATE(9, 0)", "#VALUE!"},
        {"AGREGAR(9, 0, F1:F5)", "14"},
    };
    check_cases(wb, cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
