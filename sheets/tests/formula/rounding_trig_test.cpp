#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(RoundingTrig, TruncCeilingFloorMath) {
    const FunctionCase cases[] = {
        {"TRUNC(8.9)", "8"},
        {"TRUNC(-8.9)", "-8"},
        {"ROUNDDOWN(3.14159, 3)", "3.141"},
        {"TRUNC(-1.25, 1)", "-1.2"},
        {"TRUNC(1234.5, -2)", "1200"},
        {"ROUNDDOWN(0.3-0.1, 1)", "0.2"},
        {"ROUNDDOWN(4.35, 2)", "4.35"},
        {"TRUNC(1, 1E300)", "1"},
        {"TRUNC(1234.5, -1E300)", "0"},
        {"TRUNC(1.5, 20)", "1.5"},
        {"TRUNC(1, \"nan\")", "#NUM!"},
        {"TRUNC(\"x\", 1/0)", "#VALUE!"},
        {"TRUNC(1, 1/0)", "#DIV/0!"},
        {"TRUNC()", "#VALUE!"},
        {"TRUNCAR(2.7)", "2"},
        {"ARREDONDAR.PARA.BAIXO(2.77, 1)", "2.7"},
        {"CEILING.MATH(6.7)", "7"},
        {"FLOOR.MATH(6.7)", "6"},
        {"CEILING.MATH(-5.5, 2)", "-4"},
        {"CEILING.MATH(-5.5, 2, 1)", "-6"},
        {"FLOOR.MATH(-5.5, 2)", "-6"},
        {"FLOOR.MATH(-5.5, 2, 1)", "-4"},
        {"CEILING.MATH(5, -2)", "6"},
        {"CEILING.MATH(5.5, 2, 1)", "6"},
        {"FLOOR.MATH(7, 0)", "0"},
        {"FLOOR.MATH(7, 0, \"x\")", "0"},
        {"FLOOR.MATH(7, 2, \"x\")", "#VALUE!"},
        {"CEILING.MATH(1, 2, 3, 4)", "#VALUE!"},
        {"TETO.MAT(2.1)", "3"},
        {"ARREDMULTB.MAT(2.9)", "2"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(RoundingTrig, LogarithmsInverseTrigSign) {
    const FunctionCase cases[] = {
        {"LN(0)", "#NUM!"},
        {"LN(1)", "0"},
        {"LN(EXP(2))", "2"},
        {"LOG10(-1)", "#NUM!"},
        {"LOG10(1000)", "3"},
        {"ASIN(1.0000001)", "#NUM!"},
        {"ASIN(\"nan\")", "#NUM!"},
        {"ASIN(1)", "~1.5707963267948966"},
        {"ACOS(-1)", "~3.141592653589793"},
        {"ACOS(-1.5)", "#NUM!"},
        {"ASEN(0)", "0"},
        {"SIGN(-0.0001)", "-1"},
        {"SIGN(0)", "0"},
        {"SIGN(\"nan\")", "0"},
        {"SIGN(3)", "1"},
        {"SINAL(-2)", "-1"},
        {"LN(1, 2)", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(RoundingTrig, SumproductOverRangesArraysAndScalars) {
    // A: 1 2 3, B: 4 5 6, C: 1 "x" 3, D: 1 #N/A 3, E: a date-time, F: TRUE FALSE.
    const Workbook wb = testing::workbook({{"Plan1",
                                            {{"1", "4", "1", "1", "@2024-01-15", "TRUE"},
                                             {"2", "5", "'x", "#N/A", "", "FALSE"},
                                             {"3", "6", "3", "3", "", ""}}}});
    const FunctionCase cases[] = {
        {"SUMPRODUCT(A1:A3, B1:B3)", "32"},
        {"SUMPRODUCT(C1:C3, B1:B3)", "22"},
        {"SUMPRODUCT(D1:D3, B1:B3)", "#N/A"},  // an error cell is the result
        {"SUMPRODUCT(A1:A3, B1:B2)", "#VALUE!"},
        {"SUMPRODUCT({1,2},{3,4})", "11"},
        {"SUMPRODUCT(2, 3)", "6"},
        {"SUMPRODUCT(A1:A3*2, B1:B3)", "64"},
        {"SUMPRODUCT(A1:A3)", "6"},
        {"SUMPRODUCT(A1, B1)", "4"},
        {"SUMPRODUCT(E1:E1)", "45306"},
        {"SUMPRODUCT(F1:F3, A1:A3)", "1"},
        {"SUMPRODUCT({TRUE,\"2\",#N/A}, {1,1,1})", "#N/A"},
        {"SUMPRODUCT({TRUE,\"2\",3}, {1,1,1})", "4"},
        {"SUMPRODUCT(A1:A3, 2)", "#VALUE!"},
        {"SUMPRODUCT(\"x\")", "#VALUE!"},
        {"SUMPRODUCT(#DIV/0!, A1:A3)", "#DIV/0!"},
        {"SUMPRODUCT(Sem!A1:A3)", "#VALUE!"},
        {"SUMPRODUCT()", "#VALUE!"},
        {"SOMARPRODUTO(A1:A3, A1:A3)", "14"},
    };
    check_cases(wb, cases);
}

TEST(RoundingTrig, SubstituteAndTextCase) {
    const FunctionCase cases[] = {
        {"SUBSTITUTE(\"banana\", \"an\", \"AN\")", "\"bANANa\""},
        {"SUBSTITUTE(\"banana\", \"an\", \"AN\", 2)", "\"banANa\""},
        {"SUBSTITUTE(\"banana\", \"an\", \"AN\", 3)", "\"banana\""},
        {"SUBSTITUTE(\"banana\", \"an\", \"AN\", 0)", "#VALUE!"},
        {"SUBSTITUTE(\"banana\", \"an\", \"AN\", -1)", "#VALUE!"},
        {"SUBSTITUTE(\"banana\", \"an\", \"AN\", 1.9)", "\"bANana\""},
        {"SUBSTITUTE(\"aaa\", \"aa\", \"b\")", "\"ba\""},
        {"SUBSTITUTE(\"aaaa\", \"aa\", \"b\", 2)", "\"aab\""},
        {"SUBSTITUTE(\"abc\", \"\", \"x\")", "\"abc\""},
        {"SUBSTITUTE(\"abc\", \"\", \"x\", 0)", "\"abc\""},
        {"SUBSTITUTE(\"Abc\", \"a\", \"x\")", "\"Abc\""},
        {"SUBSTITUTE(1234, 2, 9)", "\"1934\""},
        {"SUBSTITUTE(\"a\", \"b\")", "#VALUE!"},
        {"SUBSTITUIR(\"ab\", \"b\", \"c\")", "\"ac\""},
        {"LOWER(\"ÁRVORE\")", "\"árvore\""},
        {"LOWER(\"ΟΔΟΣ\")", "\"οδος\""},
        {"LOWER(TRUE)", "\"true\""},
        {"LOWER(#N/A)", "#N/A"},
        {"MINUSCULA(\"AB\")", "\"ab\""},
        {"PROPER(\"ÁGUA de coco\")", "\"Água De Coco\""},
        {"PROPER(\"2nd o'neil-smith\")", "\"2Nd O'Neil-Smith\""},
        {"PROPER(\"ßa straße\")", "\"SSa Straße\""},
        {"PROPER(\"DŽEM\")", "\"Džem\""},
        {"PRI.MAIUSCULA(\"x\")", "\"X\""},
        {"TRIM(\" x \")", "\"x\""},
        {"TRIM(\"a   b\")", "\"a b\""},
        {"TRIM(\"  a  b   c \")", "\"a b c\""},
        {"TRIM(\"\xC2\xA0\tx\n\")", "\"x\""},
        {"ARRUMAR(\" y\")", "\"y\""},
        {"TRIM(\"a\", \"b\")", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
