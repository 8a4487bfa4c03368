// LOOKUP, HYPERLINK and FORMULATEXT.
#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(LookupHyperlink, VectorAndArrayForms) {
    // A1:A3 1 2 4 with B1:B3 um dois quatro; D1:F2 a 2x3 block; D4:E6 a 3x2 block; H: texts in
    // ascending order with a boolean and a blank among them; J1:J2 a short result vector.
    const Workbook wb = testing::workbook({{"Plan1",
                                            {
                                                {"1", "'um", "", "1", "2", "3", "", "'abc", "", "'x"},
                                                {"2", "'dois", "", "'p", "'q", "'r", "", "TRUE", "", "'y"},
                                                {"4", "'quatro", "", "", "", "", "", ""},
                                                {"", "", "", "10", "'dez", "", "", "'Beta"},
                                                {"", "", "", "20", "'vinte", "", "", "'gama"},
                                                {"", "", "", "30", "'trinta"},
                                            }}});
    const FunctionCase cases[] = {
        {"LOOKUP(3, A1:A3, B1:B3)", "\"dois\""},
        {"LOOKUP(4, A1:A3, B1:B3)", "\"quatro\""},
        {"LOOKUP(99, A1:A3, B1:B3)", "\"quatro\""},
        {"LOOKUP(0, A1:A3, B1:B3)", "#N/A"},
        {"LOOKUP(5, {1,2,4})", "4"},
        {"LOOKUP(3, {1,5,2})", "1"},
        {"LOOKUP(\"3\", A1:A3, B1:B3)", "\"dois\""},
        // A 2x3 block is searched along its first row, a 3x2 (or square) one down its first column.
        {"LOOKUP(2.5, D1:F2)", "\"q\""},
        {"LOOKUP(25, D4:E6)", "\"vinte\""},
        {"LOOKUP(2, D1:E2)", "2"},
        {"LOOKUP(2, {1,\"a\";2,\"b\";3,\"c\"})", "\"b\""},
        {"LOOKUP(2, {1,2,3;\"a\",\"b\",\"c\"})", "\"b\""},
        // A vector form over a block joins its rows.
        {"LOOKUP(3, D1:F1, D4:D6)", "30"},
        {"LOOKUP(4, A1:A3, J1:J2)", "#N/A"},
        {"LOOKUP(2, A1:A3, J1:J2)", "\"y\""},
        // Texts compare without regard to case; the boolean and the blank are passed over.
        {"LOOKUP(\"BETA\", H1:H5, H1:H5)", "\"Beta\""},
        {"LOOKUP(\"c\", H1:H5, D1:D5)", "10"},
        {"LOOKUP(\"zzz\", H1:H5)", "\"gama\""},
        {"LOOKUP(\"a\", H1:H5)", "#N/A"},
        {"LOOKUP(1, H1:H5)", "#N/A"},
        {"LOOKUP(#N/A, A1:A3)", "#N/A"},
        {"LOOKUP(1/0, A1:A3)", "#DIV/0!"},
        {"LOOKUP(1, Missing!A1:A3)", "#REF!"},
        {"LOOKUP(1, A1:A3, Missing!B1:B3)", "#REF!"},
        {"LOOKUP(1)", "#VALUE!"},
        {"LOOKUP(1, A1:A3, B1:B3, B1:B3)", "#VALUE!"},
        {"PROC(2, A1:A3, B1:B3)", "\"dois\""},
    };
    check_cases(wb, cases);
}

TEST(LookupHyperlink, Hyperlink) {
    const Workbook wb = testing::workbook({{"Plan1", {{"'https://exemplo.com.br", "'Exemplo", "#N/A"}, {"", ""}}}});
    const FunctionCase cases[] = {
        {"HYPERLINK(A1, B1)", "\"Exemplo\""},
        {"HYPERLINK(A1)", "\"https://exemplo.com.br\""},
        {"HYPERLINK(A1, )", "\"https://exemplo.com.br\""},
        {"HYPERLINK(B2)", "0"},
        {"HYPERLINK(1/0, B1)", "\"Exemplo\""},
        {"HYPERLINK(A1, C1)", "#N/A"},
        {"HYPERLINK(A1, 7)", "7"},
        {"HYPERLINK()", "#VALUE!"},
        {"HYPERLINK(A1, B1, B1)", "#VALUE!"},
        {"HIPERLINK(\"x\")", "\"x\""},
    };
    check_cases(wb, cases);
}

TEST(LookupHyperlink, FormulaText) {
    Workbook wb = testing::workbook({{"Plan1", {{"3", "5", "3", ""}}}, {"Plan2", {{"2"}}}, {"Frio", {}, false}});
    auto& row = wb.sheets[0].rows.make_mut()[0].cells;
    row[0].formula = "SOMA(1;2)";
    row[2].formula = "  =1+2 ";
    row[3].formula = "";
    wb.sheets[1].rows.make_mut()[0].cells[0].formula = "1+1";
    const FunctionCase cases[] = {
        {"FORMULATEXT(A1)", "\"=SOMA(1;2)\""},
        {"FORMULATEXT(C1)", "\"=1+2\""},
        {"FORMULATEXT(D1)", "\"=\""},
        {"FORMULATEXT(B1)", "#N/A"},
        {"FORMULATEXT(Z99)", "#N/A"},
        {"FORMULATEXT(Plan2!A1)", "\"=1+1\""},
        {"FORMULATEXT(A1:A2)", "#VALUE!"},
        {"FORMULATEXT(\"A1\")", "#VALUE!"},
        {"FORMULATEXT(Missing!A1)", "#REF!"},
        {"FORMULATEXT(Frio!A1)", "#REF!"},
        {"FORMULATEXT()", "#VALUE!"},
        {"FÓRMULATEXTO(A1)", "\"=SOMA(1;2)\""},
        {"FORMULATEXTO(C1)", "\"=1+2\""},
    };
    check_cases(wb, cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
