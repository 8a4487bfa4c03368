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

// ROUND with 0 to 15 digits: the exact decimal expansion of the stored double is cut after
// `digits` fraction digits and rounded up when the next digit is 5 or more (so 1.005, stored
// below 1.005, gives 1 and 2.675 gives 2.67). Most values are decided by exact arithmetic on
// the product with 10^digits; round_decimal_by_text writes the expansion out and is the rule
// itself, used where the product cannot decide.
double round_decimal(double x, int digits);
double round_decimal_by_text(double x, int digits);

// Rounds to a whole number, halves away from zero (2.5 to 3, -2.5 to -3).
double round_half_away(double x);

}  // namespace ondrel::sheets::formula
