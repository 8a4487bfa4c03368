#pragma once
// Small rules the rounding functions share.
#include "sheets/formula/context.hpp"

#include <expected>
#include <span>

namespace ondrel::sheets::formula {

// A count of decimal digits (ROUND, ROUNDUP, ROUNDDOWN, TRUNC): infinities count as ±15, other
// values are truncated and clamped to -15..15; NaN is #NUM!.
std::expected<int, ErrorValue> decimal_digits(double digits);

struct NumberAndDigits {
    double number = 0.0;
    int digits = 0;
};
// The number (argument 0) and the digit count (argument 1, 0 when absent) of TRUNC, ROUNDDOWN
// and ROUNDUP, read in that order.
std::expected<NumberAndDigits, ErrorValue> number_and_digits(std::span<const Expr> args, const EvalContext& ctx);

// Rounds to a whole number, halves away from zero (2.5 to 3, -2.5 to -3).
double round_half_away(double x);

}  // namespace ondrel::sheets::formula
