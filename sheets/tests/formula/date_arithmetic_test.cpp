#include "function_table.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// 44957 is 2023-01-31, 44986 2023-03-01; 45303 Friday 2024-01-12, 45304 Saturday, 45305 Sunday,
// 45306 Monday 2024-01-15.

TEST(DateArithmetic, Datedif) {
    const FunctionCase cases[] = {
        {"DATEDIF(44957, 44986, \"M\")", "1"},
        {"DATEDIF(44957, 44986, \"m\")", "1"},
        {"DATEDIF(44957, 44986, \"YM\")", "1"},
        {"DATEDIF(44957, 44986, \"MD\")", "-2"},
        {"DATEDIF(44957, 44986, \"D\")", "29"},
        {"DATEDIF(44957, 44986, \"Y\")", "0"},
        {"DATEDIF(43890, 45350, \"Y\")", "3"},
        {"DATEDIF(43890, 45351, \"Y\")", "4"},
        {"DATEDIF(43890, 45350, \"YM\")", "11"},
        {"DATEDIF(45322, 45323, \"MD\")", "1"},
        {"DATEDIF(45291, 45292, \"MD\")", "1"},
        {"DATEDIF(1.9, 10.2, \"D\")", "9"},
        {"DATEDIF(44957, 44986, \"YD\")", "#NUM!"},
        {"DATEDIF(2, 1, \"Q\")", "#NUM!"},
        {"DATEDIF(1.2, 1.1, \"D\")", "#NUM!"},
        {"DATEDIF(0.5, 10, \"D\")", "#NUM!"},
        {"DATEDIF(1, 2, 1/0)", "#DIV/0!"},
        {"DATEDIF(1, 2)", "#VALUE!"},
        {"DATADIF(44957, 44986, \"D\")", "29"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(DateArithmetic, EomonthWeekdayWeeknum) {
    const FunctionCase cases[] = {
        {"EOMONTH(45306, 1)", "45351"},
        {"EOMONTH(45306, 0)", "45322"},
        {"EOMONTH(45306, -1.5)", "45291"},
        {"EOMONTH(45306, 1.9)", "45351"},
        {"EOMONTH(1, 1)", "59"},
        {"EOMONTH(1, -1)", "#NUM!"},
        {"EOMONTH(0.5, 1)", "#NUM!"},
        {"EOMONTH(45306, 1E12)", "#NUM!"},
        {"EOMONTH(95052170, 0)", "95052170"},
        {"EOMONTH(95052140, 1)", "#NUM!"},
        {"EOMONTH(45306)", "#VALUE!"},
        {"FIMMES(45306, 0)", "45322"},
        {"WEEKDAY(45305)", "1"},
        {"WEEKDAY(45305, 1)", "1"},
        {"WEEKDAY(45305, 2)", "7"},
        {"WEEKDAY(45305, 3)", "6"},
        {"WEEKDAY(45306, 1)", "2"},
        {"WEEKDAY(45306, 2)", "1"},
        {"WEEKDAY(45306, 3)", "0"},
        {"WEEKDAY(45304.9, 2.9)", "6"},
        {"WEEKDAY(45305, 11)", "7"},  // a Sunday in a week from Monday
        {"WEEKDAY(45305, 17)", "1"},
        {"WEEKDAY(45306, 17)", "2"},
        {"WEEKDAY(45305, 13)", "5"},
        {"WEEKDAY(45305, 18)", "#NUM!"},
        {"WEEKDAY(45305, 4)", "#NUM!"},
        {"WEEKDAY(45305, 0)", "#NUM!"},
        {"WEEKDAY(60)", "4"},
        {"WEEKDAY(59)", "4"},
        {"WEEKDAY(61)", "5"},
        {"WEEKDAY(0)", "#NUM!"},
        {"WEEKDAY()", "#VALUE!"},
        {"WEEKDAY(1, 2, 3)", "#VALUE!"},
        {"DIA.DA.SEMANA(45305)", "1"},
        {"WEEKNUM(44928)", "1"},
        {"WEEKNUM(44928, 1)", "1"},
        {"WEEKNUM(44928, 2)", "2"},
        {"WEEKNUM(44927, 2)", "1"},
        {"WEEKNUM(45291, 1)", "53"},
        {"WEEKNUM(45306, 1)", "3"},
        {"WEEKNUM(44928, 3)", "#NUM!"},
        {"WEEKNUM(44928, 21)", "1"},  // ISO weeks
        {"WEEKNUM(44927, 21)", "52"},
        {"WEEKNUM(45657, 21)", "1"},
        {"WEEKNUM(44928, 11)", "#NUM!"},
        {"WEEKNUM(-1)", "#NUM!"},
        {"NUMSEMANA(44928, 2)", "2"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(DateArithmetic, Workday) {
    // B1:B2 hold a holiday on Monday 45306 and one on Saturday 45304.
    const Workbook wb = testing::workbook({{"Plan1", {{"", "45306"}, {"", "45304"}, {"", "'x"}}}});
    const FunctionCase cases[] = {
        {"WORKDAY(45303, 1)", "45306"},
        {"WORKDAY(45304, 0)", "45304"},
        {"WORKDAY(45304.7, 0)", "45304"},
        {"WORKDAY(45306, -1)", "45303"},
        {"WORKDAY(45304, 1)", "45306"},
        {"WORKDAY(45304, -1)", "45303"},
        {"WORKDAY(45306, 5)", "45313"},
        {"WORKDAY(45306, 4.9)", "45310"},
        {"WORKDAY(45303, 1, 45304)", "45306"},
        {"WORKDAY(45303, 1, 45306)", "45307"},
        {"WORKDAY(45303, 1, B1:B3)", "45307"},
        {"WORKDAY(45307, -1, B1:B2)", "45303"},
        {"WORKDAY(45303, 1, {45306, 45307})", "45308"},
        {"WORKDAY(45303, 1, \"x\")", "#VALUE!"},
        {"WORKDAY(45303, 1, #N/A)", "#N/A"},
        {"WORKDAY(45306, 5000000)", "7045306"},
        {"WORKDAY(95052170, 1E15)", "1000000095052170"},
        {"WORKDAY(1, -5)", "-4"},
        {"WORKDAY(-10, 3)", "-7"},
        {"WORKDAY(45306, 1E300)", "#NUM!"},
        {"WORKDAY(\"x\", 1)", "#VALUE!"},
        {"WORKDAY(45306)", "#VALUE!"},
        {"DIATRABALHO(45303, 1)", "45306"},
    };
    check_cases(wb, cases);
}

TEST(DateArithmetic, WorkdayOverAHugeCountAnswersAtOnce) {
    const auto started = std::chrono::steady_clock::now();
    const auto r = testing::evaluate_file_form(testing::empty_workbook(), "WORKDAY(1, 1E15)");
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(r && r->is_number()) << testing::show(r);
    EXPECT_GT(r->as_number(), 1e15);
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    // The same count walked backward from the result lands on the working day before the start.
    const auto back = testing::evaluate_file_form(testing::empty_workbook(), "WORKDAY(WORKDAY(1, 1E15), -1E15)");
    EXPECT_EQ(testing::show(back), "1");
}

TEST(DateArithmetic, Yearfrac) {
    const FunctionCase cases[] = {
        {"YEARFRAC(45292, 45474)", "0.5"},
        {"YEARFRAC(45292, 45474, 0)", "0.5"},
        {"YEARFRAC(45292, 45474, 1)", "~0.4972677595628415"},   // 182 days of a leap year
        {"YEARFRAC(45000, 45306, 1)", "~0.8383561643835616"},   // within a year, no 29 February
        {"YEARFRAC(45306, 45000, 1)", "~0.8383561643835616"},
        {"YEARFRAC(45292, 45658, 1)", "1"},                     // 2024-01-01 to 2025-01-01
        {"YEARFRAC(45300, 45700, 1)", "~1.094391244870041"},   // 2024 and 2025 average 365.5
        {"YEARFRAC(44000, 46000, 1)", "~5.474452554744525"},
        {"YEARFRAC(45292, 45474, 2)", "~0.5055555555555555"},
        {"YEARFRAC(45292, 45474, 3)", "~0.4986301369863014"},
        {"YEARFRAC(45474, 45292, 3)", "~0.4986301369863014"},
        {"YEARFRAC(45292, 45474, 4)", "0.5"},
        {"YEARFRAC(45322, 45382, 0)", "~0.16666666666666666"},
        {"YEARFRAC(45322, 45382, 4)", "~0.16666666666666666"},
        {"YEARFRAC(45382, 45306, 0)", "~0.20833333333333334"},
        {"YEARFRAC(45292, 45474, 5)", "#NUM!"},
        {"YEARFRAC(45292, 45474, -1)", "#NUM!"},
        {"YEARFRAC(0, 45474)", "#NUM!"},
        {"YEARFRAC(45292)", "#VALUE!"},
        {"FRACAOANO(45292, 45474)", "0.5"},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
