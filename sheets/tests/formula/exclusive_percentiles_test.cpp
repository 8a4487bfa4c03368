#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(ExclusivePercentiles, PercentileAndQuartile) {
    // A: 4 1 3 2 (unsorted)   B: texts only   C: 1 to 7
    const Workbook wb = testing::workbook({{"Plan1",
                                           {{"4", "'a", "1"},
                                            {"1", "'b", "2"},
                                            {"3", "", "3"},
                                            {"2", "", "4"},
                                            {"", "", "5"},
                                            {"", "", "6"},
                                            {"", "", "7"}}}});
    const FunctionCase cases[] = {
        {"PERCENTILE.EXC({1,2,3,4}, 0.5)", "2.5"},
        {"PERCENTILE.EXC(A1:A4, 0.5)", "2.5"},
        {"PERCENTILE.EXC(A1:A4, 0.3)", "~1.5"},
        {"PERCENTILE.EXC({1,2,3,4}, 0.1)", "#NUM!"},
        {"PERCENTILE.EXC({1,2,3,4}, 0.2)", "1"},
        {"PERCENTILE.EXC({1,2,3,4}, 0.8)", "4"},
        {"PERCENTILE.EXC({1,2,3,4}, 0.81)", "#NUM!"},
        {"PERCENTILE.EXC({1,2,3,4}, 0)", "#NUM!"},
        {"PERCENTILE.EXC({1,2,3,4}, 1)", "#NUM!"},
        {"PERCENTILE.EXC(B1:B4, \"x\")", "#NUM!"},
        {"PERCENTILE.EXC(A1:A4, \"x\")", "#VALUE!"},
        {"PERCENTILE.EXC({1,#N/A}, \"x\")", "#N/A"},
        {"PERCENTILE.EXC({1,2})", "#VALUE!"},
        {"PERCENTIL.EXC({1,2,3}, 0.5)", "2"},
        {"QUARTILE.EXC(C1:C7, 1)", "2"},
        {"QUARTILE.EXC(C1:C7, 2.9)", "4"},
        {"QUARTILE.EXC(C1:C7, 3)", "6"},
        {"QUARTILE.EXC(A1:A4, 1)", "1.25"},
        {"QUARTILE.EXC(C1:C7, 0)", "#NUM!"},
        {"QUARTILE.EXC(C1:C7, 4)", "#NUM!"},
        {"QUARTILE.EXC({1,2}, 1)", "#NUM!"},
        {"QUARTILE.EXC(B1:B4, \"x\")", "#NUM!"},
        {"QUARTILE.EXC(C1:C7, \"x\")", "#VALUE!"},
        {"QUARTIL.EXC(C1:C7, 2)", "4"},
    };
    check_cases(wb, cases);
}

TEST(ExclusivePercentiles, PercentRank) {
    const Workbook wb = testing::workbook({{"Plan1", {{"5", "'a"}, {"1"}, {"4"}, {"2"}, {"3"}}}});
    const FunctionCase cases[] = {
        {"PERCENTRANK({1,2,3,4,5}, 3)", "0.5"},
        {"PERCENTRANK(A1:A5, 3)", "0.5"},
        {"PERCENTRANK({1,2,3,4,5}, 2.5)", "0.375"},
        {"PERCENTRANK({1,2,3,4,5}, 6)", "#N/A"},
        {"PERCENTRANK({1,2,3,4,5}, 0.5)", "#N/A"},
        {"PERCENTRANK({1,2,3}, 2, 0)", "#NUM!"},
        {"PERCENTRANK({1,2,3}, 2, 0.9)", "#NUM!"},
        {"PERCENTRANK({1,2,3,4}, 2, 1)", "0.3"},
        {"PERCENTRANK({1,2,3,4}, 3, 1)", "0.6"},
        {"PERCENTRANK({1,2,3,4}, 2)", "0.333"},
        {"PERCENTRANK({1,2,3,4}, 2, )", "0.333"},
        {"PERCENTRANK({1,2,3,4}, 2, 2.7)", "0.33"},
        {"PERCENTRANK({1,2,3,4}, 2, 400)", "~0.3333333333333333"},
        {"PERCENTRANK({0,100}, 29, 2)", "0.29"},
        {"PERCENTRANK({7}, 7)", "1"},
        {"PERCENTRANK({5,5,5}, 5)", "0"},
        {"PERCENTRANK({1,2,2,3}, 2)", "0.333"},
        {"PERCENTRANK(B1, 1)", "#NUM!"},
        {"PERCENTRANK({1,2}, \"x\")", "#VALUE!"},
        {"PERCENTRANK({1,#DIV/0!}, 1)", "#DIV/0!"},
        {"PERCENTRANK({1,2})", "#VALUE!"},
        {"PERCENTRANK.INC({1,2,3,4,5}, 4)", "0.75"},
        {"ORDEM.PORCENTUAL({1,2,3,4,5}, 2)", "0.25"},
    };
    check_cases(wb, cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
