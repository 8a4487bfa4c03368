#include "function_table.hpp"

#include "core/time/clock.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(TimeDateShift, ClockParts) {
    const FunctionCase cases[] = {
        {"HOUR(0.75)", "18"},
        {"MINUTE(0.75)", "0"},
        {"SECOND(1/86400*59.6)", "0"},
        {"MINUTE(1/86400*59.6)", "1"},
        {"SECOND(1/86400*59.4)", "59"},
        {"HOUR(0.99999999)", "0"},
        {"MINUTE(0.99999999)", "0"},
        {"HOUR(-0.25)", "18"},  // 18:00 of the day before serial 0
        {"MINUTE(-0.1)", "36"},
        {"HOUR(45000.5)", "12"},
        {"MINUTE(TIME(10, 42, 7))", "42"},
        {"SECOND(TIME(10, 42, 7))", "7"},
        {"HOUR(0.5, \"x\")", "12"},
        {"HOUR()", "#VALUE!"},
        {"HOUR(\"abc\")", "#VALUE!"},
        {"SECOND(#N/A)", "#N/A"},
        {"HORA(0.25)", "6"},
        {"MINUTO(0.5)", "0"},
        {"SEGUNDO(0.5)", "0"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(TimeDateShift, TimeDropsWholeDays) {
    const FunctionCase cases[] = {
        {"TIME(12, 30, 0)", "~0.5208333333333334"},
        {"TIME(25, 0, 0)", "~0.041666666666666664"},
        {"TIME(24, 0, 0)", "0"},
        {"TIME(1.9, 0, 0)", "~0.041666666666666664"},
        {"TIME(0, -1, 0)", "#NUM!"},
        {"TIME(1, -1, 0)", "~0.04097222222222222"},
        {"TIME(0, 0, 86461)", "~0.0007060185185185185"},
        {"TIME(1, 2)", "#VALUE!"},
        {"TIME(\"x\", 0, 0)", "#VALUE!"},
        {"TEMPO(6, 0, 0)", "0.25"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(TimeDateShift, TodayFollowsTheUtcDate) {
    // 22:00 in a zone three hours behind UTC is already 01:00 of the next day in UTC.
    const time::ManualClock clock(*time::from_civil({{2024, 1, 16}, 1, 0, 0, 0}));
    EvalContext base;
    base.clock = &clock;
    const FunctionCase cases[] = {{"TODAY()", "45307"}, {"HOJE()", "45307"}, {"TODAY(1)", "#VALUE!"}};
    check_cases(testing::empty_workbook(), cases, base);

    const time::ManualClock early(*time::from_civil({{1800, 6, 1}, 0, 0, 0, 0}));
    base.clock = &early;
    const FunctionCase before_serials[] = {{"TODAY()", "#NUM!"}};
    check_cases(testing::empty_workbook(), before_serials, base);
}

TEST(TimeDateShift, EdateShiftsWholeMonths) {
    const FunctionCase cases[] = {
        {"EDATE(44957, 1)", "44985"},
        {"EDATE(45000, -12)", "44635"},
        {"EDATE(45000.75, 0)", "45000"},
        {"EDATE(45322, 1)", "45351"},
        {"EDATE(45306, 1.9)", "45337"},
        {"EDATE(45306, -1.9)", "45275"},
        {"EDATE(1, -1)", "#NUM!"},
        {"EDATE(0.5, 1)", "#NUM!"},
        {"EDATE(61, -1)", "32"},
        {"EDATE(45306, 1E10)", "#NUM!"},
        {"EDATE(95052170, 1)", "#NUM!"},
        {"EDATE(45306)", "#VALUE!"},
        {"EDATE(\"x\", 1/0)", "#VALUE!"},
        {"DATAM(45306, 12)", "45672"},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
