#include "function_table.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// 2024-01-01 (serial 45292) is a Monday: 45295 Thursday, 45296 Friday, 45297 Saturday, 45298
// Sunday, 45299 the next Monday. Serial 1 (1900-01-01) is a Monday too.
TEST(WorkdayCalendars, WorkdayIntlStepsOverWeekendsAndHolidays) {
    // A: a holiday list holding an error; B: a holiday list.
    const Workbook wb = testing::workbook({{"Plan1", {{"45299", "45299"}, {"#N/A", "45300"}}}});
    const FunctionCase cases[] = {
        {"WORKDAY.INTL(45296, 1)", "45299"},
        {"WORKDAY.INTL(45296.9, 1.9)", "45299"},
        {"WORKDAY.INTL(45295, 1, 7)", "45298"},
        {"WORKDAY.INTL(45297, -1, \"0000000\")", "45296"},
        {"WORKDAY.INTL(45299, -1)", "45296"},
        {"WORKDAY.INTL(45296, 0, 1, {45296})", "45296"},
        {"WORKDAY.INTL(45297, 0)", "45297"},
        {"WORKDAY.INTL(45296, 1, 1, {45299})", "45300"},
        {"WORKDAY.INTL(45296, 1, 1, B1:B2)", "45301"},
        {"WORKDAY.INTL(45296, 1, 1, {45297})", "45299"},
        {"WORKDAY.INTL(45296, 1, , {45299})", "45300"},
        {"WORKDAY.INTL(45296, 1, 1, A1:A2)", "#N/A"},
        {"WORKDAY.INTL(45296, 1, 11.7)", "45297"},
        {"WORKDAY.INTL(45296, 1, 17)", "45298"},
        {"WORKDAY.INTL(45296, 1, 2)", "45297"},
        {"WORKDAY.INTL(45296, 1, TRUE)", "45299"},
        {"WORKDAY.INTL(45296, 1, \"0000011\")", "45299"},
        {"WORKDAY.INTL(45296, 10)", "45310"},
        {"WORKDAY.INTL(5, -4)", "1"},
        {"WORKDAY.INTL(5, -10)", "#NUM!"},
        {"WORKDAY.INTL(0, 1)", "1"},
        {"WORKDAY.INTL(-3, 1)", "#NUM!"},
        {"WORKDAY.INTL(-3, 0)", "-3"},
        {"WORKDAY.INTL(45296, 1E+15)", "#NUM!"},
        {"WORKDAY.INTL(45296, 1, 8)", "#NUM!"},
        {"WORKDAY.INTL(45296, 1, 10)", "#NUM!"},
        {"WORKDAY.INTL(45296, 1, 0)", "#NUM!"},
        {"WORKDAY.INTL(45296, 1, \"000001\")", "#VALUE!"},
        {"WORKDAY.INTL(45296, 1, \"00000a1\")", "#VALUE!"},
        {"WORKDAY.INTL(45296, 1, \"1111111\")", "#VALUE!"},
        {"WORKDAY.INTL(45296, 1, #N/A)", "#N/A"},
        {"WORKDAY.INTL(45296, 1, 1, \"x\")", "#VALUE!"},
        {"WORKDAY.INTL(\"x\", 1)", "#VALUE!"},
        {"WORKDAY.INTL(45296)", "#VALUE!"},
        {"WORKDAY.INTL(45296, 1, 1, {1}, 1)", "#VALUE!"},
        {"DIATRABALHO.INTL(45296, 1)", "45299"},
    };
    check_cases(wb, cases);
}

TEST(WorkdayCalendars, NetworkdaysIntlCountsDatesOnly) {
    const FunctionCase cases[] = {
        {"NETWORKDAYS.INTL(45292, 45298)", "5"},
        {"NETWORKDAYS.INTL(45298, 45292)", "-5"},
        {"NETWORKDAYS.INTL(45292, 45298, 11)", "6"},
        {"NETWORKDAYS.INTL(45292, 45298, \"0000000\")", "7"},
        {"NETWORKDAYS.INTL(45292, 45298, 1, {45292, 45293, 45297})", "3"},
        {"NETWORKDAYS.INTL(45298, 45298, \"1111110\")", "1"},
        {"NETWORKDAYS.INTL(45296, 45296, \"1111110\")", "0"},
        {"NETWORKDAYS.INTL(45292, 45292 + 70)", "51"},
        {"NETWORKDAYS.INTL(1, 7)", "5"},
        {"NETWORKDAYS.INTL(0, 5)", "#NUM!"},
        {"NETWORKDAYS.INTL(5, 0)", "#NUM!"},
        {"NETWORKDAYS.INTL(45292, 45298, 99)", "#NUM!"},
        {"NETWORKDAYS.INTL(45292)", "#VALUE!"},
        {"DIATRABALHOTOTAL.INTL(45292, 45298)", "5"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(WorkdayCalendars, Days360AndIsoWeeks) {
    const FunctionCase cases[] = {
        {"DAYS360(DATE(2024,1,31), DATE(2024,3,1))", "31"},
        {"DAYS360(DATE(2024,1,31), DATE(2024,3,1), TRUE)", "31"},
        {"DAYS360(DATE(2023,2,28), DATE(2023,3,31))", "30"},
        {"DAYS360(DATE(2023,2,28), DATE(2023,3,31), TRUE)", "32"},
        {"DAYS360(DATE(2023,2,28), DATE(2023,3,31), #N/A)", "30"},
        {"DAYS360(DATE(2023,2,28), DATE(2023,3,31), )", "30"},
        {"DAYS360(DATE(2024,2,29), DATE(2025,2,28))", "360"},
        {"DAYS360(DATE(2024,1,30), DATE(2024,3,31))", "60"},
        {"DAYS360(DATE(2024,1,29), DATE(2024,3,31))", "62"},
        {"DAYS360(DATE(2024,1,29), DATE(2024,3,31), 1)", "61"},
        {"DAYS360(DATE(2024,3,31), DATE(2024,1,1))", "-89"},
        {"DAYS360(0, 1)", "#NUM!"},
        {"DAYS360(\"x\", 1)", "#VALUE!"},
        {"DAYS360(1)", "#VALUE!"},
        {"DIAS360(DATE(2024,1,1), DATE(2025,1,1))", "360"},
        {"ISOWEEKNUM(DATE(2021,1,1))", "53"},
        {"ISOWEEKNUM(DATE(2021,1,4))", "1"},
        {"ISOWEEKNUM(DATE(2024,1,1))", "1"},
        {"ISOWEEKNUM(DATE(2019,12,30))", "1"},
        {"ISOWEEKNUM(DATE(2020,12,31))", "53"},
        {"ISOWEEKNUM(DATE(2024,12,29))", "52"},
        {"ISOWEEKNUM(0)", "#NUM!"},
        {"ISOWEEKNUM(\"x\")", "#VALUE!"},
        {"ISOWEEKNUM()", "#VALUE!"},
        {"NUMSEMANAISO(DATE(2024,12,30))", "1"},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
