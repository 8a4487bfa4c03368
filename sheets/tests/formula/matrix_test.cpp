#include "function_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

// A1:C2 mixed cells; E1:F2 the matrix {4,7;2,6}; G1 a text; H1:H2 a date-time and a text.
const Workbook& matrix_workbook() {
    static const Workbook wb = testing::workbook({{"Plan1",
                                                   {{"1", "'abc", "TRUE", "", "4", "7", "'x", "@2024-01-15"},
                                                    {"#N/A", "", "2.5", "", "2", "6", "", "'2024-01-15"}}}});
    return wb;
}

TEST(Matrix, Products) {
    const FunctionCase cases[] = {
        {"MMULT({1,2;3,4}, {5;6})", "{17;39}"},
        {"MMULT({1,2}, {3;4})", "{11}"},
        {"MMULT({5;6}, {1,2})", "{5,10;6,12}"},
        {"MMULT(E1:F2, {1,0;0,1})", "{4,7;2,6}"},
        {"MATRIZ.MULT(2, 3)", "{6}"},  // number literals are 1 x 1 matrices
        {"MMULT({1,2}, {1,2})", "#VALUE!"},  // two columns against one row
        {"MMULT(E1:G1, {1;1;1})", "#VALUE!"},  // a text in the range
        {"MMULT(A1:A2, 1)", "#N/A"},  // an error cell gives its own error
        {"MMULT({1,\"x\"}, {1;#N/A})", "#VALUE!"},  // the first array's failure wins
        {"MMULT({1,2;3}, {1;1})", "#VALUE!"},  // rows of unequal length
        {"MMULT({1;2}, {1,2;3})", "#VALUE!"},
        {"MMULT({1,2})", "#VALUE!"},
    };
    check_cases(matrix_workbook(), cases);
}

TEST(Matrix, Determinants) {
    const FunctionCase cases[] = {
        {"MDETERM({1,2;3,4})", "~-2"},
        {"MDETERM({0,1;1,0})", "-1"},  // one row exchange
        {"MDETERM({2,0,1;1,3,2;1,1,2})", "~6"},
        {"MDETERM(E1:F2)", "~10"},
        {"MATRIZ.DETERM({5})", "5"},
        {"MDETERM({1,2;2,4})", "0"},  // singular: zero, not an error
        {"MDETERM({1,1;1,1.0000000000000002})", "0"},  // the last pivot falls below 1e-15
        {"MDETERM({1E-16})", "0"},
        {"MDETERM({1,2,3})", "#VALUE!"},  // not square
        {"MDETERM({1,2;3,4;5,6})", "#VALUE!"},
        {"MDETERM({1,2;3,\"x\"})", "#VALUE!"},
        {"MDETERM({1,#DIV/0!;3,4})", "#DIV/0!"},
        {"MDETERM(A1:B2)", "#VALUE!"},
        {"MDETERM({1}, {1})", "#VALUE!"},
    };
    check_cases(matrix_workbook(), cases);
}

// The elements of a numeric array result, or a failure message.
std::vector<std::vector<double>> numbers_of(const char* formula) {
    const EvalResult r = testing::evaluate_file_form(matrix_workbook(), formula);
    std::vector<std::vector<double>> out;
    EXPECT_TRUE(r && r->is_array()) << formula << " gave " << testing::show(r);
    if (!r || !r->is_array()) return out;
    for (const auto& row : r->as_array()) {
        auto& o = out.emplace_back();
        for (const EvalValue& v : row) o.push_back(v.is_number() ? v.as_number() : NAN);
    }
    return out;
}

TEST(Matrix, Inverses) {
    const struct {
        const char* formula;
        std::vector<std::vector<double>> expected;
        double tolerance;
    } cases[] = {
        {"MINVERSE({4,7;2,6})", {{0.6, -0.7}, {-0.2, 0.4}}, 1e-15},
        {"MATRIZ.INVERSO(E1:F2)", {{0.6, -0.7}, {-0.2, 0.4}}, 1e-15},
        {"MINVERSE({0,1;1,0})", {{0, 1}, {1, 0}}, 0},
        {"MINVERSE({2})", {{0.5}}, 0},
        {"MINVERSE({2,0,1;1,3,2;1,1,2})", {{4 / 6.0, 1 / 6.0, -3 / 6.0}, {0, 1 / 2.0, -1 / 2.0}, {-2 / 6.0, -2 / 6.0, 1}},
         1e-15},
        // Nearly singular, but every pivot stays above the threshold: an inverse of huge entries
        // that still multiplies back to the identity.
        {"MMULT(MINVERSE({1,1;1,1.000000000001}), {1,1;1,1.000000000001})", {{1, 0}, {0, 1}}, 1e-3},
        // Hilbert matrix of order 5 (condition number about 5e5).
        {"MMULT(MINVERSE({1,1/2,1/3,1/4,1/5;1/2,1/3,1/4,1/5,1/6;1/3,1/4,1/5,1/6,1/7;1/4,1/5,1/6,1/7,1/8;"
         "1/5,1/6,1/7,1/8,1/9}), {1,1/2,1/3,1/4,1/5;1/2,1/3,1/4,1/5,1/6;1/3,1/4,1/5,1/6,1/7;1/4,1/5,1/6,1/7,1/8;"
         "1/5,1/6,1/7,1/8,1/9})",
         {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}},
         1e-9},
    };
    for (const auto& c : cases) {
        const auto got = numbers_of(c.formula);
        ASSERT_EQ(got.size(), c.expected.size()) << c.formula;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), c.expected[i].size()) << c.formula;
            for (std::size_t j = 0; j < got[i].size(); ++j) {
                EXPECT_NEAR(got[i][j], c.expected[i][j], c.tolerance) << c.formula << " at " << i << "," << j;
            }
        }
    }

    const FunctionCase failures[] = {
        {"MINVERSE({1,2;2,4})", "#NUM!"},
        {"MINVERSE({1,1;1,1.0000000000000002})", "#NUM!"},
        {"MINVERSE({1E-16})", "#NUM!"},
        {"MINVERSE({0,0;0,1})", "#NUM!"},
        {"MINVERSE({1,2,3})", "#VALUE!"},
        {"MINVERSE(G1)", "#VALUE!"},
        {"MINVERSE()", "#VALUE!"},
    };
    check_cases(matrix_workbook(), failures);
}

TEST(Matrix, NearSingularDeterminantKeepsItsSmallValue) {
    const EvalResult r = testing::evaluate_file_form(matrix_workbook(), "MDETERM({1,1;1,1.000000000001})");
    ASSERT_TRUE(r && r->is_number()) << testing::show(r);
    EXPECT_EQ(r->as_number(), 1.000000000001 - 1.0);
}

TEST(Matrix, WorkBeyondTheBoundIsRefused) {
    const FunctionCase cases[] = {
        // 2000 x 50 by 50 x 2000: 200 million multiply-adds.
        {"MMULT(SEQUENCE(2000,50), SEQUENCE(50,2000))", "#NUM!"},
        // A 16-million-cell result.
        {"MMULT(SEQUENCE(4000,1), SEQUENCE(1,4000))", "#NUM!"},
        // Order 407 is past the bound, order 406 is inside it (rank one: singular, so quick).
        {"MDETERM(MMULT(SEQUENCE(407,1), SEQUENCE(1,407)))", "#NUM!"},
        {"MINVERSE(MMULT(SEQUENCE(407,1), SEQUENCE(1,407)))", "#NUM!"},
        {"MDETERM(MMULT(SEQUENCE(406,1), SEQUENCE(1,406)))", "0"},
    };
    check_cases(matrix_workbook(), cases);
}

TEST(Matrix, Transpose) {
    const FunctionCase cases[] = {
        {"TRANSPOSE(A1:C2)", "{1,#N/A;\"abc\",<empty>;TRUE,2.5}"},
        {"TRANSPOR({1,2,3})", "{1;2;3}"},
        {"TRANSPOSE({1,2;3,4})", "{1,3;2,4}"},
        {"TRANSPOSE(D1:D2)", "{<empty>,<empty>}"},
        {"TRANSPOSE(H1:H2)", "{45306,\"2024-01-15\"}"},  // a date-time becomes its serial, a text stays
        {"TRANSPOSE(5)", "#VALUE!"},  // a scalar is no matrix (MMULT takes number literals only)
        {"TRANSPOSE(A1:C2, 1)", "#VALUE!"},
    };
    check_cases(matrix_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
