#include "formula_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

TEST(TextFormat, NumberAndDateCodes) {
    // A1 empty, A2 the text " 12 ", A3 a date-time cell.
    const Workbook wb = testing::workbook({{"Plan1", {{""}, {"' 12 "}, {"@2023-03-15T18:00:00"}}}});
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        // Number codes: only the grouping and the count of decimals matter.
        {"TEXT(1234.5;\"#,##0.00\")", "\"1.234,50\""},
        {"TEXT(1234.5;\"#.##0,00\")", "\"1.234,50\""},  // the display form's separators
        {"TEXT(1234567.891;\"#.##0,0\")", "\"1.234.567,9\""},
        {"TEXT(1234.5;\"0\")", "\"1235\""},
        {"TEXTO(5;\"000\")", "\"005\""},
        {"TEXT(-5;\"000\")", "\"-005\""},
        {"TEXT(123;\"0000.00\")", "\"0123,00\""},
        {"TEXT(1234.5;\"000,000\")", "\"001.235\""},
        {"TEXT(2.5;\"#.##\")", "\"2,50\""},  // "#" and "0" count alike
        {"TEXT(2.5;\"0.0#\")", "\"2,50\""},
        {"TEXT(1234567;\"0,0\")", "\"1.234.567\""},
        {"TEXT(0.256;\"0.0%\")", "\"25,6%\""},
        {"TEXT(0.25;\"%0\")", "\"25%\""},  // the percent sign always ends the text
        {"TEXT(-1234.5;\"R$ #,##0.00\")", "\"-R$ 1.234,50\""},
        {"TEXT(9.99;\"$0.00 BRL\")", "\"$9,99 BRL\""},
        {"TEXT(9.99;\"$0.00 USD\")", "\"$0.00 U369\""},  // an "s" or a "d" anywhere makes a date code
        {"TEXT(1234;\"# ##0\")", "\"1234 \""},  // literals after the first placeholder are all suffix
        {"TEXT(3.7;\"abc\")", "\"abc4\""},
        {"TEXT(-0.001;\"0.00\")", "\"-0,00\""},
        {"TEXT(0.5;0)", "\"1\""},  // half up; the code may be a number
        // Date codes: runs of y, m and d; other characters copied in lower case.
        {"TEXT(45000;\"dd/mm/yyyy\")", "\"15/03/2023\""},
        {"TEXT(45000;\"d mmmm yy\")", "\"15 março 23\""},
        {"TEXT(45000;\"DD-MMM\")", "\"15-mar\""},
        {"TEXT(45000;\"dddd\")", "\"quarta-feira\""},
        {"TEXT(45000;\"ddd\")", "\"qua\""},
        {"TEXT(45000;\"m/d/yyyyy\")", "\"3/15/2023\""},
        {"TEXT(45000;\"mmmmmm\")", "\"março\""},
        {"TEXT(45000;\"mm\")", "\"03\""},  // a month: no digit placeholder in the code
        {"TEXT(45000;\"0 mm\")", "\"45000 mm\""},  // a digit placeholder: number mode
        {"TEXT(45000;\"Hoje: DD\")", "\"0oje: 15\""},  // the "H" is an hour
        {"TEXT(45000;\"\"\"Hoje\"\": DD\")", "\"Hoje: 15\""},
        {"TEXT(45000.99;\"dd\")", "\"15\""},  // the time of day plays no part
        // Time codes: "m" after an hour or before a second is minutes.
        {"TEXT(0.5;\"hh:mm\")", "\"12:00\""},
        {"TEXT(45306.75;\"hh:mm:ss\")", "\"18:00:00\""},
        {"TEXT(45306.75;\"h:mm AM/PM\")", "\"6:00 PM\""},
        {"TEXT(0.25;\"hh:mm a/p\")", "\"06:00 a\""},
        {"TEXT(45306.5;\"yyyy-mm-dd hh:mm\")", "\"2024-01-15 12:00\""},
        {"TEXT(1.5;\"[h]:mm\")", "\"36:00\""},
        {"TEXT(1.5;\"[mm]:ss\")", "\"2160:00\""},
        {"TEXT(0.99999999;\"hh:mm:ss\")", "\"00:00:00\""},  // rounded to the next midnight
        {"TEXT(0.5;\"mm:ss\")", "\"00:00\""},
        {"TEXT(-0.5;\"hh:mm\")", "\"-hh:mm1\""},  // no time before the first day: a number
        {"TEXT(A3;\"dd/mm/yy\")", "\"15/03/23\""},
        {"TEXT(60;\"dd/mm/yyyy\")", "\"28/02/1900\""},
        {"TEXT(0;\"dd/mm\")", "\"dd/mm0\""},  // no date: the number mode with the same code
        {"TEXT(-5;\"yyyy\")", "\"-yyyy5\""},
        // Values other than numbers.
        {"TEXT(\"abc\";\"0.00\")", "\"abc\""},
        {"TEXT(\"1,5\";\"0.0\")", "\"1,5\""},  // no decimal comma: the text stays as it is
        {"TEXT(A2;\"0.0\")", "\"12,0\""},
        {"TEXT(TRUE;\"0\")", "\"1\""},
        {"TEXT(A1;\"0.00\")", "\"0,00\""},
        {"TEXT(1/0;\"0\")", "#DIV/0!"},
        {"TEXT(#N/A;1/0)", "#DIV/0!"},  // the code is read before the value's kind is looked at
        {"TEXT(SEQUENCE(2);\"0\")", "{\"1\";\"2\"}"},
        {"TEXT({1;2};\"0\")", "{\"1\";\"2\"}"},
        {"TEXT(1;\"0\";1)", "#VALUE!"},
        {"TEXT(1)", "#VALUE!"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb, c.formula)), c.result) << c.formula;
}

}  // namespace
}  // namespace ondrel::sheets::formula
