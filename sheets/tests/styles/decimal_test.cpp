#include "sheets/detail/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::detail {
namespace {

TEST(Decimal, WholeNumbersTakeAnOptionalPlusAndNothingElse) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> u32;
        std::optional<std::uint8_t> u8;
        std::optional<std::int16_t> i16;
    } cases[] = {
        {"0", 0u, 0, 0},
        {"+7", 7u, 7, 7},
        {"255", 255u, 255, 255},
        {"256", 256u, std::nullopt, 256},
        {"4294967295", 4294967295u, std::nullopt, std::nullopt},
        {"4294967296", std::nullopt, std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt, -1},
        {"-32768", std::nullopt, std::nullopt, -32768},
        {"32768", 32768u, std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt, std::nullopt},
        {"0x1", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_u32(c.text), c.u32) << c.text;
        EXPECT_EQ(parse_u8(c.text), c.u8) << c.text;
        EXPECT_EQ(parse_i16(c.text), c.i16) << c.text;
    }
}

TEST(Decimal, FloatsInTheUsualDecimalForms) {
    const struct {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {"11", 11.0},    {"+11.5", 11.5}, {"-0.25", -0.25}, {".5", 0.5},        {"5.", 5.0},
        {"1e3", 1000.0}, {"1E-2", 0.01},  {"1e400", HUGE_VAL}, {"inf", HUGE_VAL}, {"", std::nullopt},
        {"+-1", std::nullopt}, {"1e", std::nullopt}, {" 1", std::nullopt}, {"nan(1)", std::nullopt},
        {"0x10", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_f64(c.text), c.want) << c.text;
    ASSERT_TRUE(parse_f64("NaN"));
    EXPECT_TRUE(std::isnan(*parse_f64("NaN")));
}

}  // namespace
}  // namespace ondrel::sheets::detail
