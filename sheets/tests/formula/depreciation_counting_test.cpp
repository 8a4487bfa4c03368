// DB, DDB, SLN, SYD, FACT, COMBIN, PERMUT and QUOTIENT.
#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::empty_workbook;
using testing::FunctionCase;

TEST(DepreciationCounting, DecliningBalance) {
    const FunctionCase cases[] = {
        // The rate is rounded to three decimals: 0.369 here.
        {"DB(1000, 100, 5, 1)", "369"},
        {"DB(1000, 100, 5, 2)", "~232.839"},
        {"DB(1000, 100, 5, 5)", "~58.498375128849"},
        {"DB(1000, 100, 5.9, 1.9)", "369"},
        {"DB(1000, 100, 5, 1, 7)", "215.25"},
        {"DB(1000, 100, 5, 1, )", "369"},
        {"DB(1000, 100, 5, 5, 7)", "~72.75213927474525"},
        // With a first year of seven months a sixth, partial year takes the other five.
        {"DB(1000, 100, 5, 6, 7)", "~19.127749950985105"},
        {"DB(1000, 100, 5, 6)", "#NUM!"},
        {"DB(1000, 100, 5, 7, 7)", "#NUM!"},
        {"DB(0, 0, 5, 1)", "#NUM!"},
        {"DB(1000, -1, 5, 1)", "#NUM!"},
        {"DB(1000, 100, 0, 1)", "#NUM!"},
        {"DB(1000, 100, 5, 0)", "#NUM!"},
        {"DB(1000, 100, 5, 1, 0)", "#NUM!"},
        {"DB(1000, 100, 5, 1, 13)", "#NUM!"},
        {"DB(\"x\", 100, 5, 1)", "#VALUE!"},
        {"DB(1000, 1/0, 5, 1)", "#DIV/0!"},
        {"DB(1000, 100, 5)", "#VALUE!"},
        {"DB(1000, 100, 5, 1, 12, 1)", "#VALUE!"},
        {"BD(1000, 100, 5, 1)", "369"},
        // Nothing left to depreciate after the first period; an absurd life ends at once.
        {"DB(1000, 0, 5, 3)", "0"},
        {"DB(1000, 0, 1e15, 1e15)", "0"},
        {"DB(1000, 100, 1e15, 1e15)", "0"},
        // An infinite cost leaves nothing meaningful after the first year: the walk stops there.
        {"DB(1E308*10, 0, 1e15, 1e15)", "#NUM!"},

        {"DDB(2400, 300, 10, 1)", "480"},
        {"DDB(2400, 300, 10, 1.5)", "384"},
        {"DDB(2400, 300, 10, 10)", "~22.1225472"},
        {"DDB(2400, 300, 10, 3, 1.5)", "~260.1"},
        {"DDB(2400, 300, 10, 3, )", "~307.2"},
        {"DDB(2400, 300, 10, 11)", "#NUM!"},
        {"DDB(2400, 300, 10, 10.5)", "#NUM!"},
        // The total never passes cost - salvage.
        {"DDB(1000, 900, 5, 1)", "100"},
        {"DDB(1000, 900, 5, 2)", "0"},
        {"DDB(1000, 1200, 5, 1)", "0"},
        {"DDB(1000, 0, 1, 1, 4)", "1000"},
        {"DDB(-1, 0, 5, 1)", "#NUM!"},
        {"DDB(1000, -1, 5, 1)", "#NUM!"},
        {"DDB(1000, 0, 5, 0)", "#NUM!"},
        {"DDB(1000, 0, 5, 1, 0)", "#NUM!"},
        {"DDB(1000, 0, 5, 1, \"x\")", "#VALUE!"},
        {"DDB(1000, 0, 5)", "#VALUE!"},
        {"BDD(2400, 300, 10, 1)", "480"},
        // A billion-billion periods: the walk jumps to the end instead of taking them one by one.
        {"DDB(1000, 0, 1e15, 1e15)", "~2.706705664732254e-13"},
        {"DDB(1E308*10, 0, 1e15, 1e15)", "#NUM!"},
    };
    check_cases(empty_workbook(), cases);
}

TEST(DepreciationCounting, StraightLineAndSumOfYears) {
    const FunctionCase cases[] = {
        {"SLN(30000, 7500, 10)", "2250"},
        {"SLN(30000, 7500, 0)", "#DIV/0!"},
        {"SLN(30000, 7500, -10)", "-2250"},
        {"SLN(30000, 7500)", "#VALUE!"},
        {"SLN(\"a\", 7500, 0)", "#VALUE!"},
        {"DPD(100, 0, 4)", "25"},
        {"SYD(30000, 7500, 10, 1)", "~4090.909090909091"},
        {"SYD(30000, 7500, 10, 10)", "~409.09090909090907"},
        {"SYD(30000, 7500, 10, 1.5)", "~3886.3636363636365"},
        {"SYD(30000, 7500, 10, 11)", "#NUM!"},
        {"SYD(30000, 7500, 0, 0)", "#NUM!"},
        {"SYD(30000, 7500, 10, 0)", "#NUM!"},
        {"SYD(30000, 7500, 10)", "#VALUE!"},
        {"SDA(30000, 7500, 10, 1)", "~4090.909090909091"},
    };
    check_cases(empty_workbook(), cases);
}

TEST(DepreciationCounting, FactorialsAndChoices) {
    const FunctionCase cases[] = {
        {"FACT(5)", "120"},
        {"FACT(5.9)", "120"},
        {"FACT(0)", "1"},
        {"FACT(-0.5)", "1"},
        {"FACT(170)", "~7.257415615307999e306"},
        {"FACT(171)", "#NUM!"},
        {"FACT(-1)", "#NUM!"},
        {"FACT(\"x\")", "#VALUE!"},
        {"FACT(1, 2)", "#VALUE!"},
        {"FATORIAL(4)", "24"},
        {"COMBIN(5, 2)", "10"},
        {"COMBIN(5.9, 2.9)", "10"},
        {"COMBIN(5, 0)", "1"},
        {"COMBIN(0, 0)", "1"},
        {"COMBIN(60, 30)", "118264581564861424"},
        {"COMBIN(2, 5)", "#NUM!"},
        {"COMBIN(-1, -2)", "#NUM!"},
        {"COMBIN(1030, 515)", "#NUM!"},
        {"COMBIN(1e300, 1e300)", "#NUM!"},
        {"COMBIN(5)", "#VALUE!"},
        {"PERMUT(5, 2)", "20"},
        {"PERMUT(5, 0)", "1"},
        {"PERMUT(10, 10)", "3628800"},
        {"PERMUT(2, 5)", "#NUM!"},
        {"PERMUT(1e15, 1e15)", "#NUM!"},
        {"PERMUT(\"x\", 1)", "#VALUE!"},
        {"QUOTIENT(-7, 2)", "-3"},
        {"QUOTIENT(7.5, 2)", "3"},
        {"QUOTIENT(1, 0)", "#DIV/0!"},
        {"QUOTIENT(1)", "#VALUE!"},
        {"QUOCIENTE(9, 4)", "2"},
    };
    check_cases(empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
