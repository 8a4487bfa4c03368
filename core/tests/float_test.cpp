#include "core/float.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace ondrel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Float, MinMaxIgnoreNaN) {
    struct Case {
        double a, b, min, max;
    };
    const Case cases[] = {
        {1.0, 2.0, 1.0, 2.0},
        {kNaN, 2.0, 2.0, 2.0},
        {2.0, kNaN, 2.0, 2.0},
        {-kInf, kNaN, -kInf, -kInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nan_min(c.a, c.b), c.min) << c.a << " " << c.b;
        EXPECT_EQ(nan_max(c.a, c.b), c.max) << c.a << " " << c.b;
    }
    EXPECT_TRUE(std::isnan(nan_min(kNaN, kNaN)));
}

TEST(Float, TotalOrderPlacesEveryValue) {
    const std::vector<double> ordered = {
        -kNaN, -kInf, -1e308, -1.0, -std::numeric_limits<double>::denorm_min(), -0.0, 0.0,
        std::numeric_limits<double>::denorm_min(), 1.0, 1e308, kInf, kNaN};
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            EXPECT_EQ(total_cmp(ordered[i], ordered[j]), i <=> j) << i << " vs " << j;
        }
    }
    std::vector<double> shuffled = {1.0, kNaN, -0.0, -kInf, 0.0, -1.0};
    std::sort(shuffled.begin(), shuffled.end(),
              [](double a, double b) { return total_cmp(a, b) < 0; });
    EXPECT_TRUE(std::signbit(shuffled[2]));  // -0 before +0
    EXPECT_EQ(shuffled[1], -1.0);
    EXPECT_TRUE(std::isnan(shuffled.back()));
}

TEST(Float, SaturatingCastClampsAndMapsNaNToZero) {
    struct Case {
        double value;
        std::int32_t i32;
        std::int64_t i64;
        std::uint8_t u8;
        std::uint64_t u64;
    };
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
    constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {kNaN, 0, 0, 0, 0},
        {2.9, 2, 2, 2, 2},
        {-2.9, -2, -2, 0, 0},
        {255.5, 255, 255, 255, 255},
        {256.0, 256, 256, 255, 256},
        {2147483647.9, i32max, 2147483647, 255, 2147483647},
        {-2147483649.0, i32min, -2147483649LL, 0, 0},
        {9223372036854775808.0, i32max, i64max, 255, 9223372036854775808ULL},
        {-9223372036854775808.0, i32min, i64min, 0, 0},
        {1e300, i32max, i64max, 255, u64max},
        {kInf, i32max, i64max, 255, u64max},
        {-kInf, i32min, i64min, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.i32) << c.value;
        EXPECT_EQ(saturating_cast<std::int64_t>(c.value), c.i64) << c.value;
        EXPECT_EQ(saturating_cast<std::uint8_t>(c.value), c.u8) << c.value;
        EXPECT_EQ(saturating_cast<std::uint64_t>(c.value), c.u64) << c.value;
    }
}

}  // namespace
}  // namespace ondrel
