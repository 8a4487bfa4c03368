#include "formula_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

// A: -100, 110   B: 5 (one flow)   C: -100, -100   D: 2, 4, 6   E: 1, 2, 3   F: 5, 5, 5
// G: 1, 2 (two pairs)   H: 2, 4, 4, 4, 5, 5, 7, 9
class PaymentRegression : public ::testing::Test {
protected:
    void SetUp() override { set_whole_column_references_for_testing(true); }
    void TearDown() override { set_whole_column_references_for_testing(std::nullopt); }

    Workbook wb_ = testing::workbook({{"Plan1",
                                       {{"-100", "5", "-100", "2", "1", "5", "1", "2"},
                                        {"110", "", "-100", "4", "2", "5", "2", "4"},
                                        {"", "", "", "6", "3", "5", "", "4"},
                                        {"", "", "", "", "", "", "", "4"},
                                        {"", "", "", "", "", "", "", "5"},
                                        {"", "", "", "", "", "", "", "5"},
                                        {"", "", "", "", "", "", "", "7"},
                                        {"", "", "", "", "", "", "", "9"}}}});
};

TEST_F(PaymentRegression, ExactResults) {
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"PMT(0;10;1000)", "-100"},
        {"PMT(0.1;0;100)", "#NUM!"},
        {"PGTO(0;4;100;100)", "-50"},
        {"PMT(0.1;2)", "#VALUE!"},
        {"PMT(0.1;2;100;0;0;1)", "#VALUE!"},
        {"PMT(\"x\";1/0;100)", "#VALUE!"},  // the first failing argument decides
        {"PMT(0.1;2;1/0)", "#DIV/0!"},
        {"NPV(0.1)", "#VALUE!"},
        {"NPV(0.1;A3:A4)", "0"},          // no numbers among the values
        {"NPV(0.1;\"x\")", "#VALUE!"},
        {"VPL(0;1;2;3)", "6"},
        {"IRR()", "#VALUE!"},
        {"IRR(B1:B3)", "#NUM!"},          // one cash flow
        {"IRR(C1:C2)", "#NUM!"},          // no sign change: the iteration cannot find a root
        {"IRR(A1:A2;\"x\")", "#VALUE!"},  // the guess of a range call is read
        {"IRR({1;-2;1.5})", "#NUM!"},     // no real root
        {"VAR(1;2;3;4)", "1.6666666666666667"},
        {"VAR.S(1;2;3;4)", "1.6666666666666667"},
        {"VAR(5)", "#DIV/0!"},
        {"VAR.A(1;2;3;4)", "1.6666666666666667"},
        {"STDEV(H1:H8)", "2.138089935299395"},
        {"DESVPAD(2;4;4;4;5;5;7;9)", "2.138089935299395"},
        {"STDEV.S(1;#N/A)", "#N/A"},
        {"STDEV(1)", "#DIV/0!"},
        {"SLOPE(D1:D3;E1:E3)", "2"},
        {"INTERCEPT(D1:D3;E1:E3)", "0"},
        {"INTERCEPÇÃO(D1:D3;E1:E3)", "0"},
        {"STEYX(D1:D3;E1:E3)", "0"},
        {"EPADYX(D1:D3;E1:E3)", "0"},
        {"SLOPE(D1:D3;F1:F3)", "#DIV/0!"},   // x values all equal
        {"INTERCEPT(D1:D3;F1:F3)", "#DIV/0!"},
        {"STEYX(D1:D2;G1:G2)", "#DIV/0!"},   // two pairs
        {"SLOPE(D1:D3;G1:G3)", "2"},          // G3 empty: that position is dropped
        {"SLOPE(D1:D3;E1:E2)", "#N/A"},      // sizes differ
        {"SLOPE(B2:B3;E1:E2)", "#DIV/0!"},   // no pairs
        {"SLOPE(D1:D3)", "#VALUE!"},
        {"SLOPE(D1:D3;E1:E3;E1:E3)", "#VALUE!"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb_, c.formula)), c.result) << c.formula;
}

TEST_F(PaymentRegression, ApproximateResults) {
    const struct {
        const char* formula;
        double expected;
        double tolerance;
    } cases[] = {
        {"PMT(0.1;2;100)", -57.61904761904762, 1e-12},
        {"PMT(0.1;2;100;0;1)", -52.38095238095238, 1e-12},
        {"PMT(0.1;2;100;0;2)", -57.61904761904762, 1e-12},  // type 2 is the end of the period
        {"PMT(0.1;2;100;0;1.9)", -52.38095238095238, 1e-12},  // truncated to 1
        {"NPV(0.1;110)", 100.0, 1e-12},
        {"NPV(0.1;A1:A2;A1)", -100 / 1.1 + 110 / 1.21 - 100 / 1.331, 1e-12},
        {"IRR(A1:A2)", 0.1, 1e-7},
        {"IRR(-100;110)", 0.1, 1e-7},
        {"IRR(A1:A2;0.5)", 0.1, 1e-7},
        {"TIR({-100;110})", 0.1, 1e-7},
        {"STEYX({1;3;2;5};{1;2;3;4})", std::sqrt((8.75 - 5.5 * 5.5 / 5.0) / 2.0), 1e-12},
        {"SLOPE({1;3;2;5};{1;2;3;4})", 1.1, 1e-12},
        {"INTERCEPT({1;3;2;5};{1;2;3;4})", 0.0, 1e-12},
    };
    for (const auto& c : cases) {
        const auto r = evaluate(wb_, c.formula);
        ASSERT_TRUE(r && r->is_number()) << c.formula << " gave " << show(r);
        EXPECT_NEAR(r->as_number(), c.expected, c.tolerance) << c.formula;
    }
}

TEST(Irr, IterationsStopAtTheirLimit) {
    // -1 now and 1E20 after 100 periods; from these guesses Newton's method creeps toward the
    // root 0.5849: 47 steps stay within the limit of 50, 54 do not.
    std::vector<std::vector<std::string>> rows(101, {"0"});
    rows.front() = {"-1"};
    rows.back() = {"1E20"};
    const Workbook wb = testing::workbook({{"Plan1", rows}});
    const auto converged = evaluate(wb, "IRR(A1:A101;0.04)");
    ASSERT_TRUE(converged && converged->is_number()) << show(converged);
    EXPECT_NEAR(converged->as_number(), 0.5848931924611135, 1e-12);
    EXPECT_EQ(show(evaluate(wb, "IRR(A1:A101;-0.03)")), "#NUM!");
}

TEST_F(PaymentRegression, IrrOverAWholeColumnTakesTheSecondArgumentAsAFlow) {
    // A:A is no written range: 0.2 is the third cash flow, not a guess.
    const auto r = evaluate(wb_, "IRR(A:A;0.2)");
    ASSERT_TRUE(r && r->is_number()) << show(r);
    const double x = 1.0 + r->as_number();
    EXPECT_NEAR(-100.0 + 110.0 / x + 0.2 / (x * x), 0.0, 1e-6);
    EXPECT_GT(r->as_number(), 0.1 + 1e-4);
}

}  // namespace
}  // namespace ondrel::sheets::formula
