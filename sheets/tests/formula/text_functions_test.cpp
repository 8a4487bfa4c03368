#include "function_table.hpp"

#include "sheets/formula/fixed_decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(FixedDecimal, BrazilianSeparatorsAndHalfUpOnTheAbsoluteValue) {
    struct Row {
        double x;
        std::uint16_t decimals;
        bool thousands;
        std::string text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {1234.567, 2, true, "1.234,57"},   {1234.567, 2, false, "1234,57"},
        {-1234.5, 0, true, "-1.235"},       {0.125, 2, false, "0,13"},
        {999.995, 2, true, "1.000,00"},     {1e20, 0, true, "100.000.000.000.000.000.000"},
        {5, 3, false, "5,000"},             {0, 0, false, "0"},
        {-0.001, 2, false, "-0,00"},        {123, 0, true, "123"},
        {1234, 0, true, "1.234"},           {-123456.789, 1, true, "-123.456,8"},
        {inf, 2, true, "inf"},              {-inf, 2, true, "-inf"},
        {std::nan(""), 2, true, "NaN"},     {1, 400, false, "1," + std::string(400, '0')},
    };
    for (const Row& r : rows) EXPECT_EQ(format_fixed(r.x, r.decimals, r.thousands), r.text) << r.x;
}

TEST(TextFunctions, FindAndSearch) {
    const FunctionCase cases[] = {
        {"FIND(\"b\", \"abcb\")", "2"},
        {"FIND(\"b\", \"abcb\", 3)", "4"},
        {"FIND(\"B\", \"abc\")", "#VALUE!"},
        {"FIND(\"\", \"abc\", 4)", "4"},
        {"FIND(\"\", \"abc\", 5)", "#VALUE!"},
        {"FIND(\"\", \"abc\")", "1"},
        {"FIND(\"x\", \"abc\", 0)", "#VALUE!"},
        {"FIND(\"x\", \"abc\", -1)", "#VALUE!"},
        {"FIND(\"a\", \"abc\", 1.9)", "1"},
        {"FIND(\"c\", \"ãbc\")", "3"},
        {"FIND(\"ç\", \"açaí com açúcar\", 3)", "11"},
        {"FIND(1, 2018)", "3"},
        {"FIND(\"a\")", "#VALUE!"},
        {"LOCALIZAR(\"b\", \"abc\")", "2"},
        {"SEARCH(\"B\", \"abc\")", "2"},
        {"SEARCH(\"b?d\", \"abcd\")", "2"},
        {"SEARCH(\"*c\", \"abcd\")", "1"},
        {"SEARCH(\"~*\", \"a*b\")", "2"},
        {"SEARCH(\"x\", \"abc\")", "#VALUE!"},
        {"SEARCH(\"Ç\", \"AÇÃO\")", "2"},
        {"SEARCH(\"b*\", \"abcb\", 3)", "4"},
        {"SEARCH(\"a*x\", \"abcabc\")", "#VALUE!"},
        {"SEARCH(\"?\", \"abc\", 4)", "#VALUE!"},
        {"SEARCH(\"*\", \"abc\", 4)", "4"},
        {"SEARCH(\"c?\", \"abcd\")", "3"},
        {"SEARCH(\"\", \"abc\", 2)", "2"},
        {"SEARCH(\"a\", \"abc\", 0)", "#VALUE!"},
        {"PROCURAR(\"C\", \"abc\")", "3"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(TextFunctions, LeftRightReptCleanExact) {
    const FunctionCase cases[] = {
        {"LEFT(\"ação\", 2)", "\"aç\""},
        {"LEFT(\"ação\")", "\"a\""},
        {"RIGHT(\"ação\", 2)", "\"ão\""},
        {"RIGHT(\"abc\", 5)", "\"abc\""},
        {"LEFT(\"abc\", 0)", "\"\""},
        {"LEFT(\"abc\", -1)", "#VALUE!"},
        {"LEFT(1234)", "\"1\""},
        {"RIGHT(TRUE, 2)", "\"UE\""},
        {"LEFT({1,2})", "{\"1\",\"2\"}"},
        {"LEFT(\"abc\", 1, 1)", "#VALUE!"},
        {"ESQUERDA(\"abc\", 2)", "\"ab\""},
        {"DIREITA(\"abc\", 2)", "\"bc\""},
        {"REPT(\"ab\", 3)", "\"ababab\""},
        {"REPT(\"x\", 2.9)", "\"xx\""},
        {"REPT(\"x\", 0)", "\"\""},
        {"REPT(\"x\", -1)", "#VALUE!"},
        {"REPT(\"ab\", 16384)", "#VALUE!"},
        {"REPT(\"é\", 16384)", "#VALUE!"},
        {"REPT(\"x\", 1E300)", "#VALUE!"},
        {"REPT(\"\", 1E300)", "\"\""},
        {"REPETIR(\"-\", 3)", "\"---\""},
        {"CLEAN(\"a\nb\x7F" "c\xC2\x85" "d\xC2\xA0" "e\")", "\"abcd\xC2\xA0" "e\""},
        {"TIRAR(\"a\tb\")", "\"ab\""},
        {"EXACT(\"a\", \"A\")", "FALSE"},
        {"EXACT(\"é\", \"é\")", "TRUE"},
        {"EXACT(1, \"1\")", "TRUE"},
        {"EXACT(\"a\", #N/A)", "#N/A"},
        {"EXATO(\"a\", \"a\")", "TRUE"},
    };
    check_cases(testing::empty_workbook(), cases);
    const auto longest = testing::evaluate_file_form(testing::empty_workbook(), "REPT(\"ab\", 16383)");
    ASSERT_TRUE(longest && longest->is_text());
    EXPECT_EQ(longest->as_text().size(), 32'766u);
}

TEST(TextFunctions, ValueFixedDollar) {
    const FunctionCase cases[] = {
        {"VALUE(\"1.234,56\")", "1234.56"},
        {"VALUE(\"12,5\")", "12.5"},
        {"VALUE(\" 7 \")", "7"},
        {"VALUE(\"1e3\")", "1000"},
        {"VALUE(\"10%\")", "0.1"},
        {"VALUE(\" -12,5 % \")", "-0.125"},
        {"VALUE(\"%10\")", "#VALUE!"},
        {"VALUE(\"R$ 10\")", "10"},
        {"VALUE(\"\")", "#VALUE!"},
        {"VALUE(5)", "5"},
        {"VALUE(TRUE)", "#VALUE!"},
        {"VALOR(\"3\")", "3"},
        {"FIXED(1234.567)", "\"1.234,57\""},
        {"FIXED(1234.567, 1, TRUE)", "\"1234,6\""},
        {"FIXED(1234.567, -2)", "\"1.200\""},
        {"FIXED(2.675, 2)", "\"2,68\""},
        {"FIXED(1.005, 2)", "\"1,01\""},
        {"FIXED(1250, -2)", "\"1.300\""},
        {"FIXED(-1250, -2)", "\"-1.300\""},
        {"FIXED(-0.5, 0)", "\"-1\""},
        {"FIXED(1, 20)", "\"1,000000000000000\""},
        {"FIXED(1234.567, , TRUE)", "\"1235\""},
        {"FIXED(1234.567, 2, \"true\")", "\"1234,57\""},
        {"FIXED(1234.567, 2, \"yes\")", "\"1.234,57\""},
        {"FIXED(1234.567, 2, 1/0)", "\"1.234,57\""},
        {"FIXED(123456, -20)", "\"0\""},
        {"FIXED(\"x\")", "#VALUE!"},
        {"FIXED()", "#VALUE!"},
        {"DEF.NUM.DEC(1234.5, 1)", "\"1.234,5\""},
        {"DOLLAR(1234.567)", "\"$1.234,57\""},
        {"DOLLAR(-2)", "\"-$2,00\""},
        {"DOLLAR(1250, -2)", "\"$1.300\""},
        {"DOLLAR(0.5, 0)", "\"$1\""},
        {"DOLLAR(1, 2, 3)", "#VALUE!"},
        {"MOEDA(10)", "\"$10,00\""},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
