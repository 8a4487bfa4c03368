#include "function_table.hpp"

#include "sheets/formula/date_serial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(DateSerial, SerialsAndDatesAroundTheFictitiousLeapDay) {
    struct Row {
        double serial;
        CivilDate date;
    };
    const Row rows[] = {
        {1, {1900, 1, 1}},      {59, {1900, 2, 28}},       {60, {1900, 2, 28}},     {61, {1900, 3, 1}},
        {36526, {2000, 1, 1}},  {45306.99, {2024, 1, 15}}, {2958465, {9999, 12, 31}},
        {95052170, {262143, 12, 31}},
    };
    for (const Row& r : rows) {
        const auto d = serial_to_date(r.serial);
        ASSERT_TRUE(d) << r.serial;
        EXPECT_EQ(*d, r.date) << r.serial;
    }
    for (const double bad : {0.99, 0.0, -1.0, 95052171.0, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(serial_to_date(bad), std::unexpected(ErrorValue::Num)) << bad;
    }
    const std::pair<CivilDate, std::int64_t> back[] = {
        {{1900, 1, 1}, 1},   {{1900, 2, 28}, 59}, {{1900, 3, 1}, 61},        {{1899, 12, 31}, 0},
        {{2024, 1, 15}, 45306}, {{1899, 12, 30}, -1}, {{262143, 12, 31}, 95052170},
    };
    for (const auto& [date, serial] : back) EXPECT_EQ(date_to_serial(date), serial) << date.year;
    EXPECT_EQ(last_date_serial(), 95052170);
}

TEST(DateSerial, MonthLengthsAndThe30By360Count) {
    EXPECT_EQ(days_in_month(2024, 2), 29u);
    EXPECT_EQ(days_in_month(1900, 2), 28u);
    EXPECT_EQ(days_in_month(2023, 12), 31u);
    struct Row {
        CivilDate start, end;
        double days;
    };
    const Row rows[] = {
        {{2024, 1, 31}, {2024, 3, 31}, 60}, {{2024, 2, 29}, {2024, 3, 31}, 30},
        {{2023, 2, 28}, {2024, 2, 29}, 360}, {{2024, 1, 15}, {2024, 1, 31}, 16},
        {{2024, 1, 30}, {2024, 3, 31}, 60}, {{2024, 1, 29}, {2024, 3, 31}, 62},
        {{2024, 3, 31}, {2024, 1, 15}, -75},
    };
    for (const Row& r : rows) EXPECT_EQ(days_360_us(r.start, r.end), r.days) << r.start.month << "/" << r.start.day;
}

TEST(DateSerial, DayMonthYear) {
    Workbook wb = testing::workbook({{"Plan1", {{"@2024-01-15T00:00:00"}}}});
    const FunctionCase cases[] = {
        {"DAY(1)", "1"},           {"MONTH(1)", "1"},          {"YEAR(1)", "1900"},
        {"DAY(59)", "28"},         {"DAY(60)", "28"},          {"MONTH(60)", "2"},
        {"DAY(61)", "1"},          {"MONTH(61)", "3"},         {"DAY(0.5)", "#NUM!"},
        {"DAY(-1)", "#NUM!"},      {"DAY(45306.99)", "15"},    {"DAY(\"45306\")", "15"},
        {"DAY(\"abc\")", "#VALUE!"}, {"DAY(\"2024-01-15\")", "#VALUE!"}, {"DAY(A1)", "15"},
        {"MONTH(A1)", "1"},        {"YEAR(2958465)", "9999"},  {"YEAR(95052170)", "262143"},
        {"YEAR(95052171)", "#NUM!"}, {"DAY()", "#VALUE!"},     {"MONTH(1,2)", "#VALUE!"},
        {"YEAR(1/0)", "#DIV/0!"},  {"DIA(45306)", "15"},       {"MES(45306)", "1"},
        {"ANO(45306)", "2024"},
    };
    check_cases(wb, cases);
}

TEST(DateSerial, DateValueForms) {
    const FunctionCase cases[] = {
        {"DATEVALUE(\"2024-01-15\")", "45306"},
        {"DATEVALUE(\" 15/01/2024 \")", "45306"},
        {"DATEVALUE(\"01/15/2024\")", "45306"},
        {"DATEVALUE(\"03/04/2024\")", "45385"},
        {"DATEVALUE(\"04/13/2024\")", "45395"},
        {"DATEVALUE(\"15-01-2024\")", "45306"},
        {"DATEVALUE(\"2024/1/5\")", "45296"},
        {"DATEVALUE(\"1900-02-28\")", "59"},
        {"DATEVALUE(\"1900-03-01\")", "61"},
        {"DATEVALUE(\"1899-12-31\")", "#NUM!"},
        {"DATEVALUE(\"15.01.2024\")", "#VALUE!"},
        {"DATEVALUE(\"15-01-24\")", "#NUM!"},
        {"DATEVALUE(\"2023-02-29\")", "#VALUE!"},
        {"DATEVALUE(\"12024-01-15\")", "#VALUE!"},
        {"DATEVALUE(\"+12024-01-15\")", "3697731"},
        {"DATEVALUE(\"+262143-12-31\")", "95052170"},
        {"DATEVALUE(\"+262144-01-01\")", "#VALUE!"},
        {"DATEVALUE(\"-2024-01-15\")", "#NUM!"},
        {"DATEVALUE(\"2024-001-15\")", "#VALUE!"},
        {"DATEVALUE(\"2024-01-15 10:00\")", "#VALUE!"},
        {"DATEVALUE(45306)", "#VALUE!"},
        {"DATEVALUE(\"\")", "#VALUE!"},
        {"DATEVALUE(#N/A)", "#N/A"},
        {"DATEVALUE()", "#VALUE!"},
        {"VALOR.DATA(\"2024-01-15\")", "45306"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(DateSerial, TimeValueForms) {
    const FunctionCase cases[] = {
        {"TIMEVALUE(\"12:00\")", "0.5"},
        {"TIMEVALUE(\"6:00:00 PM\")", "0.75"},
        {"TIMEVALUE(\"6:00 pm\")", "0.75"},
        {"TIMEVALUE(\"12:00 AM\")", "0"},
        {"TIMEVALUE(\"12:30 PM\")", "~0.5208333333333334"},
        {"TIMEVALUE(\" 06:30:15 \")", "~0.27100694444444445"},
        {"TIMEVALUE(\"23:59:59\")", "~0.9999884259259259"},
        {"TIMEVALUE(\"24:00\")", "0"},
        {"TIMEVALUE(\"25:30\")", "0.0625"},
        {"TIMEVALUE(\"13:00 PM\")", "#VALUE!"},
        {"TIMEVALUE(\"0:60\")", "#VALUE!"},
        {"TIMEVALUE(\"12:00:00.5\")", "#VALUE!"},
        {"TIMEVALUE(\"2024-01-15 12:00\")", "#VALUE!"},
        {"TIMEVALUE(\"6:00PM\")", "#VALUE!"},
        {"TIMEVALUE(0.5)", "#VALUE!"},
        {"TIMEVALUE(\"12:00\", 1)", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
