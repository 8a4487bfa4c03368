#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// A: a text, TRUE, -5   B: a date-time that reads, one that does not, an error   C: blank
// D: 1 2 2 3   E: the empty text, blank, 4
const Workbook& sheet() {
    static const Workbook wb = testing::workbook({{"Plan1",
                                                  {{"'abc", "@2024-01-15", "", "1", "'"},
                                                   {"TRUE", "@sometime", "", "2", ""},
                                                   {"-5", "#DIV/0!", "", "2", "4"},
                                                   {"", "", "", "3"}}}});
    return wb;
}

TEST(DescriptiveStatistics, TextsAndBooleansOfReferencesCount) {
    const FunctionCase cases[] = {
        {"MAXA(A1:A3)", "1"},
        {"MINA(A1:A3)", "-5"},
        {"AVERAGEA(A1:A3)", "~-1.3333333333333333"},
        {"MAXA(\"abc\")", "#VALUE!"},
        {"MAXA(\"7\")", "7"},
        {"MAXA(\" 7 \")", "7"},
        {"MAXA()", "0"},
        {"MINA(C1:C3)", "0"},
        {"MAXA(B1)", "45306"},
        {"MINA(B2)", "0"},
        {"MAXA(B1:B3)", "#DIV/0!"},
        {"MAXA(1, #N/A)", "#N/A"},
        {"MAXA(A1)", "0"},
        {"MINA(A2)", "1"},
        {"MAXA(-3, TRUE)", "1"},
        {"MINA({1, \"x\", TRUE})", "0"},
        {"MAXA({-1, \"x\"})", "0"},
        {"MAXA({1, #N/A})", "#N/A"},
        {"AVERAGEA(C1:C3)", "#DIV/0!"},
        {"AVERAGEA(E1:E3)", "2"},
        {"VARA(5)", "#DIV/0!"},
        {"VARA(1, 2, 3, 4)", "~1.6666666666666667"},
        {"STDEVA(A1:A3)", "~3.2145502536643185"},
        {"DESVPADA(1, 3)", "~1.4142135623730951"},
        {"MÁXIMOA(A1:A3)", "1"},
        {"MEDIAA(TRUE, FALSE)", "0.5"},
    };
    check_cases(sheet(), cases);
}

TEST(DescriptiveStatistics, SpreadAndMeans) {
    const FunctionCase cases[] = {
        {"GEOMEAN(4, 9)", "6"},
        {"GEOMEAN(4, 0)", "#NUM!"},
        {"GEOMEAN(-4, #N/A)", "#N/A"},
        {"GEOMEAN(C1:C3)", "#NUM!"},
        {"GEOMEAN()", "#VALUE!"},
        {"HARMEAN(1, 2, 4)", "~1.7142857142857142"},
        {"HARMEAN(1, -2)", "#NUM!"},
        {"AVEDEV(1, 2, 3, 4)", "1"},
        {"AVEDEV(D1:D4)", "0.5"},
        {"AVEDEV(C1:C3)", "#NUM!"},
        {"DEVSQ(1, 2, 3, 4)", "5"},
        {"DEVSQ(A1:A3, 7)", "72"},
        {"DEVSQ(C1:C3)", "#NUM!"},
        {"DEVSQ(1, \"x\")", "#VALUE!"},
        {"MEDIA.GEOMETRICA(1, 8)", "~2.8284271247461903"},
        {"TRIMMEAN({1,2,3,4,5,6,7,8,9,10}, 0.2)", "5.5"},
        {"TRIMMEAN({512,1,2,4,8,16,32,64,128,256}, 0.2)", "63.75"},
        {"TRIMMEAN({512,1,2,4,8,16,32,64,128,256}, 0.15)", "102.3"},
        {"TRIMMEAN({512,1,2,4,8,16,32,64,128,256}, 0.39)", "63.75"},
        {"TRIMMEAN({512,1,2,4,8,16,32,64,128,256}, 0.4)", "42"},
        {"TRIMMEAN({512,1,2,4,8,16,32,64,128,256}, 0.99)", "24"},
        {"TRIMMEAN({1,2,3}, 1)", "#NUM!"},
        {"TRIMMEAN({1,2,3}, -0.1)", "#NUM!"},
        {"TRIMMEAN(C1:C3, \"x\")", "#NUM!"},
        {"TRIMMEAN({1,2}, \"x\")", "#VALUE!"},
        {"TRIMMEAN(B1:B3, \"x\")", "#DIV/0!"},
        {"TRIMMEAN({1,2})", "#VALUE!"},
    };
    check_cases(sheet(), cases);
}

TEST(DescriptiveStatistics, RankFrequencyAndBlanks) {
    const FunctionCase cases[] = {
        {"RANK.AVG(2, {1,2,2,3})", "2.5"},
        {"RANK.AVG(2, {1,2,2,3}, 1)", "2.5"},
        {"RANK.AVG(3, {1,2,2,3})", "1"},
        {"RANK.AVG(3, {1,2,2,3}, 1)", "4"},
        {"RANK.AVG(3, {1,2,2,3}, )", "1"},
        {"RANK.AVG(2, D1:D4, 0.5)", "2.5"},
        {"RANK.AVG(5, {1,2})", "#N/A"},
        {"RANK.AVG(2.0000000001, {1,2})", "#N/A"},
        {"RANK.AVG(1, C1:C3)", "#NUM!"},
        {"RANK.AVG(\"x\", D1:D4)", "#VALUE!"},
        {"RANK.AVG(2, D1:D4, \"x\")", "#VALUE!"},
        {"RANK.AVG(2)", "#VALUE!"},
        {"ORDEM.MED(1, D1:D4)", "4"},
        {"FREQUENCY({1,2,3,4,5}, {3,1})", "{2;1;2}"},
        {"FREQUENCY({1,2}, C1:C3)", "{2}"},
        {"FREQUENCY(C1:C3, {1,5})", "{0;0;0}"},
        {"FREQUENCY({1,2,9}, {2,2})", "{2;0;1}"},
        {"FREQUENCY(D1:D4, D1:D4)", "{1;2;0;1;0}"},
        {"FREQUENCY({1,2}, \"x\")", "#VALUE!"},
        {"FREQUENCY({1,2}, B1:B3)", "#DIV/0!"},
        {"COUNTBLANK(C1:C3)", "3"},
        {"COUNTBLANK(E1:E3)", "2"},
        {"COUNTBLANK(A1:E4)", "9"},
        {"COUNTBLANK(E1)", "1"},
        {"COUNTBLANK(A1)", "0"},
        {"COUNTBLANK(Z1:Z1000000)", "1000000"},
        {"COUNTBLANK({1,\"\"})", "1"},
        {"COUNTBLANK(5)", "#VALUE!"},
        {"CONTAR.VAZIO(C1:C2)", "2"},
    };
    check_cases(sheet(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
