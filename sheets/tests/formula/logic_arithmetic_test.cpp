// The logical, text, arithmetic and error-handling functions evaluated through the dispatcher.
#include "formula_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

using testing::FormulaCase;
using testing::expect_results;

// A1 empty, A2 the text "abc", A3 TRUE, B1:B3 = 1, TRUE, empty; C1 the error #N/A.
Workbook sheet() { return testing::workbook({{"Plan1", {{"", "1", "#N/A"}, {"'abc", "TRUE"}, {"TRUE"}}}}); }

TEST(LogicalText, IfNaPiOrT) {
    const FormulaCase cases[] = {
        {"IF(1;\"a\";\"b\")", "\"a\""},
        {"SE(0;\"a\";\"b\")", "\"b\""},
        {"IF(\"TRUE\";1;2)", "#VALUE!"},
        {"IF(0;1)", "FALSE"},
        {"IF(A1;1;2)", "2"},
        {"IF(TRUE;1;1/0)", "1"},
        {"IF(FALSE;1/0)", "FALSE"},
        {"IF({1};1;2)", "{1}"},
        {"IF(#N/A;1;2)", "#N/A"},
        {"IF(0/0;1;2)", "#DIV/0!"},
        {"IF(1)", "#VALUE!"},
        {"IF(1;2;3;4)", "#VALUE!"},
        {"NA()", "#N/A"},
        {"ND()", "#N/A"},
        {"NA(1)", "#VALUE!"},
        {"PI()", "3.141592653589793"},
        {"PI(1)", "#VALUE!"},
        {"OR(0;\"abc\")", "TRUE"},
        {"OU(\"False\";0)", "FALSE"},
        {"OR(#N/A;TRUE)", "#N/A"},
        {"OR(TRUE;#N/A)", "TRUE"},
        {"OR(A1:A2)", "#VALUE!"},
        {"OR(\"\";A1;{1})", "TRUE"},
        {"OR(-0)", "FALSE"},
        {"OR()", "#VALUE!"},
        {"T(12)", "\"\""},
        {"T(\"x\")", "\"x\""},
        {"T(#REF!)", "#REF!"},
        {"T(A3)", "\"\""},
        {"T()", "#VALUE!"},
        {"ISREF(A1)", "TRUE"},
        {"EREF(A1:B2)", "TRUE"},
        {"ISREF(UndefinedName)", "TRUE"},
        {"ISREF(A:A)", "FALSE"},
        {"ISREF(1)", "FALSE"},
        {"ISREF(1/0)", "FALSE"},
    };
    expect_results(sheet(), cases);
}

TEST(LogicalText, TextFunctions) {
    const FormulaCase cases[] = {
        {"LEN(\"ação\")", "4"},
        {"NÚM.CARACT(12.5)", "4"},
        {"LEN(A1)", "0"},
        {"LEN(#DIV/0!)", "#DIV/0!"},
        {"LEN({1;2})", "{1;1}"},
        {"LEN(\"a\";\"b\")", "#VALUE!"},
        {"MID(\"abcdef\";3;2)", "\"cd\""},
        {"EXT.TEXTO(\"ação!\";2;3)", "\"ção\""},
        {"MID(\"abc\";10;2)", "\"\""},
        {"MID(\"abc\";0;1)", "#VALUE!"},
        {"MID(\"abc\";2;1E20)", "\"bc\""},
        {"MID(\"abc\";-1;1)", "#VALUE!"},
        {"MID(\"abc\";1;-1)", "#VALUE!"},
        {"MID(\"abc\";1)", "#VALUE!"},
        {"UPPER(\"straße ação\")", "\"STRASSE AÇÃO\""},
        {"MAIÚSCULA(TRUE)", "\"TRUE\""},
        {"CONCAT(1.5;TRUE;\"x\")", "\"1.5TRUEx\""},
        {"CONCATENATE()", "\"\""},
        {"CONCATENAR(\"a\";A1;\"b\")", "\"ab\""},
        {"CONCAT(A1:A2)", "\"abc\""},  // ranges and arrays element by element
        {"CONCAT(A1:B2;\"-\")", "\"1abcTRUE-\""},
        {"CONCAT(B1:C1)", "#N/A"},
        {"CONCATENATE(A1:A2)", "#VALUE!"},
        {"CONCAT(\"a\";#N/A)", "#N/A"},
        {"CONCAT({1,2;3,4})", "\"1234\""},
        {"NUMBERVALUE(\"1.234,5\";\",\";\".\")", "1234.5"},
        {"NUMBERVALUE(\" 1\")", "#VALUE!"},
        {"NUMBERVALUE(\"2.5E3\")", "2500"},
        {"NUMBERVALUE(\"1,000,000.25\")", "1000000.25"},
        {"NUMBERVALUE(\"1||5\";\"||\";\" \")", "1.5"},
        {"NUMBERVALUE(\"-inf\")", "#NUM!"},
        {"VALORNUMERICO(\"12%\")", "#VALUE!"},
        {"NUMBERVALUE(\"1\";\".\";\",\";1)", "#VALUE!"},
    };
    expect_results(sheet(), cases);
}

TEST(ArithmeticLogical, SingleNumberFunctions) {
    const FormulaCase cases[] = {
        {"MOD(5;0)", "#DIV/0!"},
        {"MOD(-3;2)", "1"},
        {"MOD(3;-2)", "-1"},
        {"MOD(7,5;2)", "1.5"},
        {"MOD(1)", "#VALUE!"},
        {"ODD(0)", "1"},
        {"ÍMPAR(2)", "3"},
        {"ODD(2.1)", "3"},
        {"ODD(-2)", "-3"},
        {"ODD(-0.5)", "-1"},
        {"EVEN(0)", "0"},
        {"PAR(1)", "2"},
        {"EVEN(-0.5)", "-2"},
        {"EVEN(2)", "2"},
        {"INT(-2.5)", "-3"},
        {"INT(\"2,7\")", "2"},
        {"ABS(-0)", "0"},
        {"ABS(\"x\")", "#VALUE!"},
        {"LOG(8;2)", "3"},
        {"LOG(100)", "2"},
        {"LOG(5;1)", "#NUM!"},
        {"LOG(0)", "#NUM!"},
        {"LOG(5;-2)", "#NUM!"},
        {"LOG(-1;1)", "#NUM!"},
        {"LOG(1000;10)", "3"},
        {"LOG(1;2;3)", "#VALUE!"},
    };
    expect_results(sheet(), cases);
}

TEST(ArithmeticLogical, ListFunctions) {
    const FormulaCase cases[] = {
        {"GCD(12;18.9)", "6"},
        {"MDC(-4;2)", "#NUM!"},
        {"GCD(0;0)", "0"},
        {"GCD()", "#VALUE!"},
        {"GCD(A1:A3)", "#VALUE!"},
        {"GCD(\"x\")", "#VALUE!"},
        {"GCD(1E300)", "18446744073709551616"},
        {"LCM(4;6)", "12"},
        {"MMC(0;-1)", "0"},
        {"LCM(-1;0)", "#NUM!"},
        {"LCM(4294967296;4294967297)", "#NUM!"},
        {"LCM(B1:B3;3)", "3"},
        {"MAX()", "0"},
        {"MIN(A1:A3)", "0"},
        {"MAX(-5;-3)", "-3"},
        {"MÍNIMO(4;\"2\";TRUE)", "1"},
        {"MAX(1;\"x\")", "#VALUE!"},
        {"MAX(B1:C1)", "#N/A"},
        {"SUM(1;2;3)", "6"},
    };
    expect_results(sheet(), cases);
}

TEST(ArithmeticLogical, TruthOfValues) {
    const FormulaCase cases[] = {
        {"AND(TRUE;\"false\")", "FALSE"},
        {"E(TRUE;\"yes\")", "TRUE"},
        {"AND(1;\"\")", "FALSE"},
        {"AND(A1)", "FALSE"},
        {"AND(FALSE;1/0)", "FALSE"},
        {"AND(1/0;FALSE)", "#DIV/0!"},
        {"AND(0/0)", "#DIV/0!"},
        {"AND(A1:A3)", "#VALUE!"},
        {"AND({1})", "TRUE"},
        {"AND()", "#VALUE!"},
        {"NOT(\"\")", "TRUE"},
        {"NÃO(\"FALSE\")", "TRUE"},
        {"NOT(\"abc\")", "FALSE"},
        {"NOT(A1)", "TRUE"},
        {"NOT(A1:A3)", "{TRUE;FALSE;FALSE}"},
        {"NOT(#N/A)", "#N/A"},
        {"NOT(1;2)", "#VALUE!"},
        {"XOR(TRUE;\"x\";0)", "FALSE"},
        {"XOU(A1)", "FALSE"},
        {"XOR(TRUE;1;1)", "TRUE"},
        {"XOR(TRUE;#N/A)", "#N/A"},
        {"XOR(A1:A3)", "#VALUE!"},
        {"IFS(1/0;1;TRUE;2)", "#DIV/0!"},  // a condition reached that is an error
        {"IFS(TRUE;1;1/0;2)", "1"},
        {"SES(FALSE;1)", "#N/A"},
        {"IFS(TRUE)", "#VALUE!"},
        {"IFS()", "#VALUE!"},
        {"IFS(\"abc\";7)", "7"},
        {"IFS(A1:A3;1;TRUE;2)", "#VALUE!"},
        {"IFS(TRUE;1/0;TRUE;2)", "#DIV/0!"},
        {"IFS(FALSE;1/0;1;2)", "2"},
    };
    expect_results(sheet(), cases);
}

TEST(TextJoinErrors, ReplaceTextjoinIferror) {
    // Row 1: 1, TRUE, empty; row 2: "a", #DIV/0!.
    const Workbook wb = testing::workbook({{"Plan1", {{"1", "TRUE", ""}, {"'a", "#DIV/0!"}}}});
    const FormulaCase cases[] = {
        {"REPLACE(\"abcdef\";3;2;\"XY\")", "\"abXYef\""},
        {"REPLACE(\"abc\";10;1;\"Z\")", "\"abcZ\""},
        {"REPLACE(\"abc\";4;1;\"Z\")", "\"abcZ\""},
        {"REPLACE(\"abc\";0.5;1;\"Z\")", "#VALUE!"},
        {"REPLACE(\"abc\";2;1E20;\"X\")", "\"aX\""},
        {"REPLACE(\"abc\";2;-1;\"X\")", "\"aXbc\""},
        {"MUDAR.TEXTO(\"ação\";2;1;\"x\")", "\"axão\""},
        {"REPLACE(\"abc\";1;1)", "#VALUE!"},
        {"REPLACE(#N/A;1;1;\"x\")", "#N/A"},
        {"REPLACE(\"abc\";\"x\";1;#REF!)", "#VALUE!"},
        {"TEXTJOIN(\"-\";TRUE;\"a\";\"\";\"b\")", "\"a-b\""},
        {"TEXTJOIN(\"-\";FALSE;\"a\";\"\";\"b\")", "\"a--b\""},
        {"UNIRTEXTO(\"-\";\"0\";\"a\";\"\";\"b\")", "\"a-b\""},
        {"TEXTJOIN(\"-\";#N/A;\"a\";\"\";\"b\")", "\"a--b\""},
        {"TEXTJOIN(\"-\";TRUE;A1:C1)", "\"1-TRUE\""},
        {"TEXTJOIN(\"-\";FALSE;A1:C1)", "\"1-TRUE-\""},
        {"TEXTJOIN(\"-\";TRUE;{1,2})", "\"1-2\""},
        {"TEXTJOIN(\"-\";TRUE;A1:B2)", "#DIV/0!"},
        {"TEXTJOIN(\"-\";TRUE;A2;B1)", "\"a-TRUE\""},
        {"TEXTJOIN(\"-\";TRUE;Sumiu!A1:A2)", "#REF!"},
        {"TEXTJOIN(\"-\";TRUE)", "#VALUE!"},
        {"IFERROR(1/0;\"x\")", "\"x\""},
        {"SEERRO(B2;A2)", "\"a\""},
        {"IFERROR(5;1/0)", "5"},
        {"IFERROR(#N/A;#REF!)", "#REF!"},
        {"IFERROR(1)", "#VALUE!"},
    };
    expect_results(wb, cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
