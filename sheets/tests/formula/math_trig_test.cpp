#include "function_table.hpp"

#include "sheets/formula/random.hpp"
#include "sheets/formula/rounding.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <mutex>
#include <random>
#include <string>
#include <set>
#include <thread>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(MathTrig, ElementaryFunctions) {
    const FunctionCase cases[] = {
        {"SQRT(-1)", "#NUM!"},
        {"SQRT(0)", "0"},
        {"SQRT(16)", "4"},
        {"RAIZ(9)", "3"},
        {"EXP(1000)", "#NUM!"},
        {"EXP(0)", "1"},
        {"COS(1E308)", "~-0.8913089376870335"},
        {"COS(EXP(1000))", "#NUM!"},
        {"SIN(0)", "0"},
        {"SEN(0)", "0"},
        {"TAN(0)", "0"},
        {"ATAN(1)", "~0.7853981633974483"},
        {"SINH(0)", "0"},
        {"SENH(1)", "~1.1752011936438014"},
        {"COSH(0)", "1"},
        {"TANH(1000)", "1"},
        {"SIN(\"x\")", "#VALUE!"},
        {"SIN()", "#VALUE!"},
        {"ATAN2(1, 1)", "~0.7853981633974483"},
        {"ATAN2(-1, 0)", "~3.141592653589793"},
        {"ATAN2(0, -1)", "~-1.5707963267948966"},
        {"ATAN2(0, 0)", "#DIV/0!"},
        {"ATAN2(1)", "#VALUE!"},
        {"POWER(2, 0.5)", "~1.4142135623730951"},
        {"POWER(2, 10)", "1024"},
        {"POWER(0, -1)", "#NUM!"},
        {"POWER(-8, 1/3)", "#NUM!"},
        {"POWER(10, 400)", "#NUM!"},
        {"POTENCIA(3, 2)", "9"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(MathTrig, RoundOnTheDecimalForm) {
    const FunctionCase cases[] = {
        {"ROUND(2.5, 0)", "3"},
        {"ROUND(-2.5, 0)", "-3"},
        {"ROUND(1250, -2)", "1300"},
        {"ROUND(-1250, -2)", "-1300"},
        {"ROUND(1.005, 2)", "1.01"},
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND(9.996, 2)", "10"},
        {"ROUND(-9.996, 2)", "-10"},
        {"ROUND(0.5, 0)", "1"},
        {"ROUND(0.49999999999999994, 0)", "0"},
        {"ROUND(1.15, 1)", "1.2"},
        {"ROUND(1.25, 1)", "1.3"},
        {"ROUND(123.456, 20)", "123.456"},
        {"ROUND(1/3, 20)", "0.333333333333333"},
        {"ROUND(123.456, -20)", "0"},
        {"ROUND(1E300, 2)=1E300", "TRUE"},
        {"ROUND(EXP(1000), 2)", "#NUM!"},
        {"ROUND(1, \"nan\")", "#NUM!"},
        {"ROUND(1.5, 1E300)", "1.5"},
        {"ROUND(1)", "#VALUE!"},
        {"ARRED(2.45, 1)", "2.5"},
    };
    check_cases(testing::empty_workbook(), cases);
}

// Decimal ties written out and read to the nearest double (stored just below or above the
// half): ROUND takes them away from zero, ROUNDDOWN cuts them and ROUNDUP moves them away, as
// the decimal the user wrote says, whatever side of it the double lies on.
TEST(MathTrig, RoundsTheWrittenDecimalNotTheBinaryExpansion) {
    std::mt19937_64 rng(20240115);
    std::uniform_int_distribution<std::uint64_t> kept_of(1, 999'999'999'999);
    std::uniform_int_distribution<int> digits_of(0, 2);
    for (int i = 0; i < 20'000; ++i) {
        const std::uint64_t kept = kept_of(rng);
        const int digits = digits_of(rng);
        const bool negative = rng() % 2 == 0;
        const std::string sign = negative ? "-" : "";
        const double x = std::stod(sign + std::to_string(kept) + "5e" + std::to_string(-digits - 1));
        const double down = std::stod(sign + std::to_string(kept) + "e" + std::to_string(-digits));
        const double up = std::stod(sign + std::to_string(kept + 1) + "e" + std::to_string(-digits));
        ASSERT_EQ(round_decimal(x, digits), up) << std::hexfloat << x << " digits " << digits;
        ASSERT_EQ(round_decimal(x, digits, DecimalRounding::TowardZero), down) << std::hexfloat << x;
        ASSERT_EQ(round_decimal(x, digits, DecimalRounding::AwayFromZero), up) << std::hexfloat << x;
    }
}

TEST(MathTrig, FloorMroundSumsq) {
    const Workbook wb = testing::workbook({{"Plan1", {{"'a", "3"}, {"'b", "4"}, {"TRUE", "#DIV/0!"}}}});
    const FunctionCase cases[] = {
        {"FLOOR(2.5, 1)", "2"},
        {"FLOOR(-2.5, -1)", "-2"},
        {"FLOOR(-2.5, 1)", "#NUM!"},
        {"FLOOR(2.5, -1)", "#NUM!"},
        {"FLOOR(0, -1)", "0"},
        {"FLOOR(5, 0)", "0"},
        {"FLOOR(\"nan\", 1)", "#NUM!"},
        {"FLOOR(7.3, 0.5)", "7"},
        {"ARREDMULTB(7, 2)", "6"},
        {"MROUND(10, 3)", "9"},
        {"MROUND(-10, -3)", "-9"},
        {"MROUND(7.5, 5)", "10"},
        {"MROUND(-7.5, -5)", "-10"},
        {"MROUND(5, -2)", "#NUM!"},
        {"MROUND(5, 0)", "0"},
        {"ARRED.MULTIPLO(11, 5)", "10"},
        {"SUMSQ(3, 4)", "25"},
        {"SUMSQ(A1:A3)", "0"},
        {"SUMSQ(B1:B2, 1)", "26"},
        {"SUMSQ(B1:B3)", "#DIV/0!"},
        {"SUMSQ(\"2\", TRUE)", "5"},
        {"SUMSQ(\"x\")", "#VALUE!"},
        {"SUMSQ()", "0"},
        {"SOMAQUAD({1,2})", "5"},
    };
    check_cases(wb, cases);
}

TEST(MathTrig, RandFromTheContextSeed) {
    // The first output of SplitMix64 from state 0 is the published 0xE220A8397B1DCDAF.
    EXPECT_EQ(splitmix64(0), 0xE220A8397B1DCDAFu);
    EvalContext seeded;
    seeded.rand_seed = 0;
    const double expected = static_cast<double>(0xE220A8397B1DCDAFu >> 11) * 0x1.0p-53;
    for (const char* f : {"RAND()", "ALEATORIO()", "RAND()"}) {
        const auto r = testing::evaluate_file_form(testing::empty_workbook(), f, seeded);
        ASSERT_TRUE(r && r->is_number()) << f;
        EXPECT_EQ(r->as_number(), expected) << f;
    }
    const FunctionCase cases[] = {{"RAND(1)", "#VALUE!"}};
    check_cases(testing::empty_workbook(), cases, seeded);
}

TEST(MathTrig, UnseededRandNeverRepeatsAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kDraws = 20'000;
    std::mutex mutex;
    std::set<double> seen;
    std::size_t total = 0;
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            std::vector<double> mine;
            for (int i = 0; i < kDraws; ++i) {
                const auto r = testing::evaluate_file_form(testing::empty_workbook(), "RAND()");
                mine.push_back(r->as_number());
            }
            const std::lock_guard lock(mutex);
            for (const double x : mine) {
                EXPECT_GE(x, 0.0);
                EXPECT_LT(x, 1.0);
                seen.insert(x);
            }
            total += mine.size();
        });
    }
    threads.clear();
    EXPECT_EQ(seen.size(), total);
}

}  // namespace
}  // namespace ondrel::sheets::formula
