#include "core/result.hpp"

#include <gtest/gtest.h>

namespace ondrel {
namespace {

Result<int, TextError> half(int n) {
    if (n % 2 != 0) return fail("número ímpar: " + std::to_string(n));
    return n / 2;
}

TEST(Result, CarriesValueOrPortugueseMessage) {
    EXPECT_EQ(half(4).value(), 2);
    auto odd = half(3);
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(odd.error().message(), "número ímpar: 3");
}

}  // namespace
}  // namespace ondrel
