#include "function_table.hpp"

#include "sheets/formula/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// A: 1, 2, 3   B: 2, 4, 6   C: 1, a text, 3   D: 3, 5, 7   E: 1, 2   F: 5, 5, 5   G: 4, 5, #DIV/0!
const Workbook& regression_workbook() {
    static const Workbook wb = testing::workbook({{"Plan1",
                                                   {{"1", "2", "1", "3", "1", "5", "4"},
                                                    {"2", "4", "'x", "5", "2", "5", "5"},
                                                    {"3", "6", "3", "7", "", "5", "#DIV/0!"}}}});
    return wb;
}

TEST(Regression, RsqAndForecast) {
    const FunctionCase cases[] = {
        {"RSQ({1,2,3}, {1,2,3})", "1"},
        {"RSQ({1,3,2,5}, {1,2,3,4})", "~0.6914285714285714"},
        {"RQUAD(C1:C3, A1:A3)", "1"},  // the text's position is dropped
        {"RSQ(F1:F3, A1:A3)", "#DIV/0!"},  // constant y
        {"RSQ(A1:A3, F1:F3)", "#DIV/0!"},  // constant x
        {"RSQ(A1:A3, E1:E2)", "#N/A"},      // sizes differ
        {"RSQ(G1:G3, A1:A3)", "#DIV/0!"},   // the error cell
        {"RSQ({\"a\"}, {1})", "#DIV/0!"},   // no pairs
        {"RSQ({1,2,3})", "#VALUE!"},
        {"FORECAST(4, {2,4,6}, {1,2,3})", "8"},
        {"FORECAST(4, C1:C3, A1:A3)", "4"},
        {"FORECAST.LINEAR(5, B1:B3, A1:A3)", "10"},
        {"PREVISAO(0, D1:D3, A1:A3)", "1"},
        {"PREVISÃO.LINEAR(0, D1:D3, A1:A3)", "1"},
        {"FORECAST(4, {2,4,6}, {5,5,5})", "#DIV/0!"},
        {"FORECAST(\"x\", A1:A3, E1:E2)", "#VALUE!"},  // x fails before the ranges are read
        {"FORECAST(4, A1:A3, E1:E2)", "#N/A"},
        {"FORECAST(4, {2,4,6})", "#VALUE!"},
    };
    check_cases(regression_workbook(), cases);
}

TEST(Regression, PairedSums) {
    const FunctionCase cases[] = {
        {"SUMXMY2({1,2}, {3,5})", "13"},
        {"SUMX2MY2({1,2}, {3,5})", "-29"},
        {"SUMX2PY2({1,2}, {3,5})", "39"},
        {"SOMAXMY2(C1:C3, D1:D3)", "20"},  // the text drops its position from all three
        {"SOMAX2DY2(C1:C3, D1:D3)", "-48"},
        {"SOMAX2SY2(C1:C3, D1:D3)", "68"},
        {"SUMX2MY2(D1:D3, C1:C3)", "48"},  // the order of the arrays matters
        {"SUMXMY2({\"a\"}, {\"b\"})", "0"},  // no pairs
        {"SUMXMY2(A1:A3, E1:E2)", "#N/A"},
        {"SUMXMY2(A1:A3, G1:G3)", "#DIV/0!"},
        {"SUMXMY2({#N/A}, {#DIV/0!})", "#DIV/0!"},  // at one position the second array's error wins
        {"SUMXMY2({1,2})", "#VALUE!"},
    };
    check_cases(regression_workbook(), cases);
}

TEST(Regression, Trend) {
    const FunctionCase cases[] = {
        {"TREND({1,2,3})", "{1,2,3}"},  // x 1..3, shaped like known_y's
        {"TREND(B1:B3)", "{2;4;6}"},
        {"TREND({2,4;6,8})", "{2,4;6,8}"},
        {"TREND({2,4,6}, {1,2,3}, {4;5})", "{8;10}"},
        {"TENDENCIA(B1:B3, , {4})", "{8}"},  // omitted known_x's
        {"TREND(B1:B3, A1:A3, , TRUE)", "{2;4;6}"},  // omitted new_x's
        {"TREND({3,5,7}, {1,2,3}, {7})", "{15}"},
        {"TREND({3,1,3}, {1,2,3}, {7}, FALSE)", "{7}"},  // through the origin: slope 14/14
        {"TREND({2,4,6,8}, {1,2;3,4}, {5})", "{10}"},  // two columns of x are one list
        {"TREND({1,2}, {1,2,3})", "#REF!"},
        {"TREND({1,2}, {1,2,3}, {\"x\"})", "#REF!"},  // the fit fails before new_x's are read
        {"TREND({2,4,6}, {1,2,3}, {4,\"x\"})", "#VALUE!"},
        {"TREND({2,4,6}, {5,5,5})", "#DIV/0!"},
        {"TREND({2,4,6}, {0,0,0}, , FALSE)", "#DIV/0!"},
        {"TREND(C1:C3)", "#VALUE!"},
        {"TREND(G1:G3)", "#DIV/0!"},
        {"TREND()", "#VALUE!"},
        {"TREND({1,2}, {1,2}, {1}, TRUE, 1)", "#VALUE!"},
    };
    check_cases(regression_workbook(), cases);
}

// Every element of an array result against its expected rendering ("~x": within 1e-12 of x).
void expect_array(const char* formula, const std::vector<std::vector<std::string_view>>& expected) {
    const EvalResult r = testing::evaluate_file_form(regression_workbook(), formula);
    ASSERT_TRUE(r && r->is_array()) << formula << " gave " << testing::show(r);
    const ArrayRows& rows = r->as_array();
    ASSERT_EQ(rows.size(), expected.size()) << formula;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), expected[i].size()) << formula;
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            const std::string_view want = expected[i][j];
            if (!want.starts_with('~')) {
                EXPECT_EQ(testing::show(rows[i][j]), want) << formula << " at " << i << "," << j;
                continue;
            }
            const double n = *parse_plain_number(want.substr(1));
            ASSERT_TRUE(rows[i][j].is_number()) << formula << " at " << i << "," << j;
            EXPECT_NEAR(rows[i][j].as_number(), n, std::fabs(n) * 1e-12 + 1e-15) << formula << " at " << i << "," << j;
        }
    }
}

TEST(Regression, Linest) {
    expect_array("LINEST({2,4,6}, {1,2,3})", {{"2", "0"}});
    expect_array("PROJ.LIN(B1:B3, , FALSE)", {{"2", "0"}});
    expect_array("LINEST({3,5,7}, {1,2,3}, FALSE)", {{"~2.428571428571429", "0"}});
    expect_array("LINEST({2,4,6,8}, {1,2;3,4})", {{"2", "0"}});
    // A perfect fit: no residual, so F is infinite and shows #N/A.
    expect_array("LINEST({2,4,6}, {1,2,3}, TRUE, TRUE)", {{"2", "0"}, {"0", "0"}, {"1", "0"}, {"#N/A", "1"}, {"8", "0"}});
    expect_array("LINEST({1,3,2,5}, {1,2,3,4}, TRUE, TRUE)",
                 {{"~1.1", "~0"},
                  {"~0.5196152422706632", "~1.4230249470757708"},
                  {"~0.6914285714285714", "~1.161895003862225"},
                  {"~4.481481481481482", "2"},
                  {"~6.05", "~2.7"}});
    // Through the origin: sums of squares about zero, no standard error for the intercept.
    // slope 34/14; residuals 3 - s, 5 - 2s, 7 - 3s; SStot 83; df 2.
    const double s = 34.0 / 14.0;
    const double ss_resid = (3 - s) * (3 - s) + (5 - 2 * s) * (5 - 2 * s) + (7 - 3 * s) * (7 - 3 * s);
    const std::string se_y = "~" + number_to_text(std::sqrt(ss_resid / 2));
    const std::string se_slope = "~" + number_to_text(std::sqrt(ss_resid / 2) / std::sqrt(14.0));
    const std::string r2 = "~" + number_to_text((83 - ss_resid) / 83);
    const std::string f = "~" + number_to_text((83 - ss_resid) / (ss_resid / 2));
    const std::string ss_reg = "~" + number_to_text(83 - ss_resid);
    const std::string resid = "~" + number_to_text(ss_resid);
    expect_array("LINEST({3,5,7}, {1,2,3}, FALSE, TRUE)",
                 {{"~2.428571428571429", "0"}, {se_slope, "#N/A"}, {r2, se_y}, {f, "2"}, {ss_reg, resid}});

    const FunctionCase cases[] = {
        {"LINEST({1,2}, {1,2}, TRUE, TRUE)", "#DIV/0!"},  // no degrees of freedom
        {"LINEST({1,2}, {1,2}, TRUE, FALSE)", "{1,0}"},
        {"LINEST({5}, {1}, FALSE, TRUE)", "#DIV/0!"},
        {"LINEST({1,2}, {1,2,3})", "#REF!"},
        {"LINEST({2,4,6}, {5,5,5})", "#DIV/0!"},
        {"LINEST(C1:C3)", "#VALUE!"},
        {"LINEST({1,2}, {1,\"x\"})", "#VALUE!"},
        {"LINEST()", "#VALUE!"},
        {"LINEST({1,2}, {1,2}, TRUE, TRUE, TRUE)", "#VALUE!"},
    };
    check_cases(regression_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
