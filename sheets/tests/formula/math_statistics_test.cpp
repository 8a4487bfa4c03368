#include "function_table.hpp"

#include "sheets/formula/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(MathStatistics, SortedCopyAndInclusivePercentile) {
    const std::vector<double> input{3, 1, 2, 1.5, -4, 2};
    EXPECT_EQ(sorted_numbers(input), (std::vector<double>{-4, 1, 1.5, 2, 2, 3}));
    EXPECT_EQ(input[0], 3);  // the input is left alone
    std::vector<double> long_list;
    for (int i = 40; i > 0; --i) long_list.push_back(i % 7);
    auto sorted = sorted_numbers(long_list);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    const auto with_nan = sorted_numbers(std::vector<double>{2, std::nan(""), 1});
    EXPECT_EQ(with_nan[0], 1);
    EXPECT_EQ(with_nan[1], 2);
    EXPECT_TRUE(std::isnan(with_nan[2]));
    EXPECT_TRUE(sorted_numbers({}).empty());

    const std::vector<double> four{4, 1, 3, 2};
    EXPECT_EQ(percentile_inclusive(four, 0.25), 1.75);
    EXPECT_EQ(percentile_inclusive(four, 0), 1);
    EXPECT_EQ(percentile_inclusive(four, 1), 4);
    EXPECT_EQ(percentile_inclusive(std::vector<double>{5}, 1), 5);
    EXPECT_EQ(percentile_inclusive(four, 1.5), std::unexpected(ErrorValue::Num));
    EXPECT_EQ(percentile_inclusive(four, -0.1), std::unexpected(ErrorValue::Num));
    EXPECT_EQ(percentile_inclusive(four, std::nan("")), std::unexpected(ErrorValue::Num));
    EXPECT_EQ(percentile_inclusive({}, 0.5), std::unexpected(ErrorValue::Num));
}

TEST(MathStatistics, CeilingRoundupProductAngles) {
    const Workbook wb = testing::workbook({{"Plan1", {{"'a"}, {"'b"}}}});
    const FunctionCase cases[] = {
        {"CEILING(2.1, 0)", "0"},
        {"CEILING(-2.5, 1)", "#NUM!"},
        {"CEILING(2.5, -1)", "#NUM!"},
        {"CEILING(-2.5, -1)", "-3"},
        {"CEILING(0, -1)", "0"},
        {"CEILING(2.1, 0.5)", "2.5"},
        {"CEILING(\"nan\", 1)", "#NUM!"},
        {"CEILING(2.1)", "#VALUE!"},
        {"TETO(4.2, 2)", "6"},
        {"ROUNDUP(3.14159)", "4"},
        {"ROUNDUP(3.14159, 2)", "3.15"},
        {"ROUNDUP(-3.141, 1)", "-3.2"},
        {"ROUNDUP(1234, -2)", "1300"},
        {"ROUNDUP(0.1+0.2, 1)", "0.3"},
        {"ROUNDUP(0.04, 0)", "1"},
        {"ROUNDUP(99.91, 0)", "100"},
        {"ROUNDUP(1.5, 20)", "1.5"},
        {"ROUNDUP(3.2, 0.9)", "4"},
        {"ROUNDUP(1, \"nan\")", "#NUM!"},
        {"ROUNDUP(1, 2, 3)", "#VALUE!"},
        {"ARREDONDAR.PARA.CIMA(2.01)", "3"},
        {"PRODUCT()", "0"},
        {"PRODUCT(A1:A2)", "0"},
        {"PRODUCT(2, 3, {4, \"x\"})", "24"},
        {"PRODUCT(2, \"x\")", "#VALUE!"},
        {"PRODUCT(2, #N/A)", "#N/A"},
        {"MULT(0.5, 4)", "2"},
        {"RADIANS(180)", "~3.141592653589793"},
        {"DEGREES(0.5)", "~28.64788975654116"},
        {"RADIANOS(90)", "~1.5707963267948966"},
        {"GRAUS(1)", "~57.29577951308232"},
        {"RADIANS()", "#VALUE!"},
    };
    check_cases(wb, cases);
}

TEST(MathStatistics, CovariancesAndQuartiles) {
    // A: 1 2 3 4, B: 2 4 6 9, C: 5 "x" 7 blank.
    const Workbook wb = testing::workbook({{"Plan1", {{"1", "2", "5"}, {"2", "4", "'x"}, {"3", "6", "7"}, {"4", "9", ""}}}});
    const FunctionCase cases[] = {
        {"COVAR(A1:A4, B1:B4)", "2.875"},
        {"COVAR.P(A1:A4, B1:B4)", "2.875"},
        {"COVARIANCE.P(A1:A4, B1:B4)", "2.875"},
        {"COVAR.S(A1:A4, B1:B4)", "~3.8333333333333335"},
        {"COVARIANCE.S(A1:A4, B1:B4)", "~3.8333333333333335"},
        {"COVARIACAO.S({1, 2}, {3, 5})", "1"},
        {"COVARIANCE.S({1}, {2})", "#DIV/0!"},
        {"COVARIANCE.P({1}, {2})", "0"},
        {"COVAR(A1:A3, B1:B4)", "#NUM!"},
        {"COVAR(C1:C4, A1:A2)", "0.5"},
        {"COVAR(D1:D4, 1/0)", "#NUM!"},
        {"COVAR(A1:A4, D1:D4)", "#NUM!"},
        {"COVAR(#N/A, A1:A4)", "#N/A"},
        {"COVAR(A1:A4)", "#VALUE!"},
        {"QUARTILE(A1:A4, 1)", "1.75"},
        {"QUARTILE(A1:A4, 4.9)", "4"},
        {"QUARTILE(A1:A4, -0.5)", "1"},
        {"QUARTILE(A1:A4, 2)", "2.5"},
        {"QUARTILE(A1:A4, 5)", "#NUM!"},
        {"QUARTILE(A1:A4, -1)", "#NUM!"},
        {"QUARTILE(D1:D4, 1)", "#NUM!"},
        {"QUARTILE(A1:A4, \"x\")", "#VALUE!"},
        {"QUARTILE.INC({5, 1, 3}, 3)", "4"},
        {"QUARTIL({1, 2}, 0)", "1"},
    };
    check_cases(wb, cases);
}

TEST(MathStatistics, AverageAndCountMembers) {
    const Workbook wb = testing::workbook({{"Plan1", {{"1"}, {"'x"}, {"3"}, {"#N/A"}}}});
    struct Row {
        const char* args;
        const char* average;
        const char* count;
    };
    const Row rows[] = {
        {"A1:A3", "2", "2"},    {"A1:A3, \"x\"", "#VALUE!", "2"}, {"A1:A4", "#N/A", "2"},  // COUNT passes errors over
        {"\"x\"", "#VALUE!", "0"}, {"B1:B3", "#DIV/0!", "0"},   {"2, TRUE, \"4\"", "2.3333333333333335", "3"},
    };
    for (const Row& r : rows) {
        auto tokens = tokenize(std::string("F(") + r.args + ")", true);
        auto expr = parse_formula(std::move(*tokens));
        ASSERT_TRUE(expr);
        const auto& args = expr->as<CallExpr>()->args;
        EvalContext ctx;
        ctx.workbook = &wb;
        ctx.sheet = &wb.sheets[0];
        EXPECT_EQ(testing::show(average_of_arguments(args, ctx)), r.average) << r.args;
        EXPECT_EQ(testing::show(count_of_numbers(args, ctx)), r.count) << r.args;
    }
}

}  // namespace
}  // namespace ondrel::sheets::formula
