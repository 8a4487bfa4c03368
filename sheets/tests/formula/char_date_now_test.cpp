#include "function_table.hpp"

#include "core/time/clock.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

time::UtcTime utc(const time::CivilDateTime& civil) { return *time::from_civil(civil); }

TEST(CharDateNow, CharAndCode) {
    const FunctionCase cases[] = {
        {"CHAR(65)", "\"A\""},
        {"CHAR(65.9)", "\"A\""},
        {"CHAR(0.5)", "#VALUE!"},
        {"CHAR(0)", "#VALUE!"},
        {"CHAR(-65)", "#VALUE!"},
        {"CHAR(233)", "\"é\""},
        {"CHAR(128)", "\"\xC2\x80\""},
        {"CHAR(55296)", "#VALUE!"},
        {"CHAR(57343)", "#VALUE!"},
        {"CHAR(1114111)", "\"\xF4\x8F\xBF\xBF\""},
        {"CHAR(1114112)", "#VALUE!"},
        {"CHAR(128512)", "\"\xF0\x9F\x98\x80\""},
        {"CHAR(1E20)", "#VALUE!"},
        {"CHAR(\"x\")", "#VALUE!"},
        {"CHAR()", "#VALUE!"},
        {"CARACT(66)", "\"B\""},
        {"CODE(\"A\")", "65"},
        {"CODE(\"€uro\")", "8364"},
        {"CODE(\"\xF0\x9F\x98\x80\")", "128512"},
        {"CODE(\"\")", "#VALUE!"},
        {"CODE(12)", "49"},
        {"CODE(TRUE)", "84"},
        {"CODE(#REF!)", "#REF!"},
        {"CODE(\"a\", \"b\")", "#VALUE!"},
        {"CODIGO(\"a\")", "97"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(CharDateNow, DateCarriesMonthsAndDays) {
    const FunctionCase cases[] = {
        {"DATE(2024, 2, 29)", "45351"},
        {"DATE(2024, 1, 15)", "45306"},
        {"DATE(2023, 2, 29)", "44986"},  // 2023-03-01
        {"DATE(1900, 2, 29)", "61"},     // 1900-03-01: the calendar has no 29 February 1900
        {"DATE(2024, 13, 1)", "45658"},  // 2025-01-01
        {"DATE(2024, 1, 0)", "45291"},   // 2023-12-31
        {"DATE(2024, 0, 1)", "45261"},   // 2023-12-01
        {"DATE(2024, 1, 32)", "45323"},
        {"DATE(2024, 0, 0)", "45260"},
        {"DATE(2024, 25, 40)", "46062"},
        {"DATE(2024, 1, -400)", "44891"},
        {"DATE(1900, 1, 0)", "#NUM!"},   // before the first day
        {"DATE(262143, 13, 1)", "#NUM!"},
        {"DATE(2024, 1, 1E300)", "#NUM!"},
        {"DATE(24, 1, 1)", "8767"},
        {"DATE(0, 1, 1)", "1"},
        {"DATE(1899, 1, 1)", "693598"},
        {"DATE(1900, 2, 28)", "59"},
        {"DATE(1900, 3, 1)", "61"},
        {"DATE(-1, 1, 1)", "#VALUE!"},
        {"DATE(2024, -1, 1)", "45231"},
        {"DATE(2024.9, 1.9, 1.9)", "45292"},
        {"DATE(262143, 12, 31)", "95052170"},
        {"DATE(262144, 1, 1)", "#NUM!"},
        {"DATE(1E300, 1, 1)", "#NUM!"},
        {"DATE(\"2024\", \"1\", \"15\")", "45306"},
        {"DATE(\"x\", 1, 1/0)", "#VALUE!"},
        {"DATE(2024, 1)", "#VALUE!"},
        {"DATA(2024, 1, 15)", "45306"},
        {"DAYS(10.9, 2.1)", "8"},
        {"DAYS(2, 10)", "-8"},
        {"DAYS(-1.5, 0)", "-1"},
        {"DAYS(\"x\", 1)", "#VALUE!"},
        {"DAYS(1)", "#VALUE!"},
        {"DIAS(45306, 45292)", "14"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(CharDateNow, NowReadsTheContextClockInUtc) {
    const time::ManualClock clock(utc({{2024, 1, 15}, 12, 34, 56, 789'000'000}));
    EvalContext base;
    base.clock = &clock;
    const double expected = 45306 + (12 * 3600 + 34 * 60 + 56) / 86400.0;
    const FunctionCase cases[] = {
        {"NOW()", "~45306.52425925926"},
        {"AGORA()", "~45306.52425925926"},
        {"NOW(1)", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases, base);
    const auto now = testing::evaluate_file_form(testing::empty_workbook(), "NOW()", base);
    ASSERT_TRUE(now && now->is_number());
    EXPECT_EQ(now->as_number(), expected);

    const time::ManualClock early(utc({{1899, 12, 31}, 23, 0, 0, 0}));
    base.clock = &early;
    const FunctionCase before_serials[] = {{"NOW()", "#NUM!"}};
    check_cases(testing::empty_workbook(), before_serials, base);
}

TEST(CharDateNow, NowWithoutAClockReadsTheSystemClock) {
    const auto before = static_cast<double>(time::system_clock().now().seconds) / 86400.0 + 25569.0;
    const auto now = testing::evaluate_file_form(testing::empty_workbook(), "NOW()");
    const auto after = static_cast<double>(time::system_clock().now().seconds) / 86400.0 + 25569.0;
    ASSERT_TRUE(now && now->is_number());
    EXPECT_GE(now->as_number(), before - 1.0 / 86400.0);
    EXPECT_LE(now->as_number(), after + 1.0 / 86400.0);
}

}  // namespace
}  // namespace ondrel::sheets::formula
