#pragma once
// Floating-point semantics the product relies on, which are not C++'s defaults:
// - min/max ignore a NaN operand (the other one wins);
// - a total order over every double, NaNs included (-NaN < -inf < ... < -0 < +0 < ... < +inf < NaN);
// - conversion to an integer saturates at the type's bounds and maps NaN to 0, where a plain cast
//   of an out-of-range value is undefined behaviour.
#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>

namespace ondrel {

inline double nan_min(double a, double b) { return std::fmin(a, b); }
inline double nan_max(double a, double b) { return std::fmax(a, b); }

// IEEE 754 totalOrder: flip the magnitude bits of negative numbers so that the integer order of
// the bit patterns is the numeric order.
inline std::strong_ordering total_cmp(double a, double b) {
    auto key = [](double x) {
        auto bits = std::bit_cast<std::int64_t>(x);
        return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    };
    return key(a) <=> key(b);
}

// Truncates toward zero; NaN gives 0; values beyond the range give the nearest bound.
template <std::integral I, std::floating_point F>
I saturating_cast(F value) {
    if (std::isnan(value)) return 0;
    // The bounds as F: max() rounds up to a power of two for 64-bit types, so ">=" is the test.
    constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
    constexpr F hi = static_cast<F>(std::numeric_limits<I>::max());
    if (value <= lo) return std::numeric_limits<I>::min();
    if (value >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

}  // namespace ondrel
