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

// Decimal rounding as spreadsheets do it: on the number's decimal form (its shortest
// round-trip digits, so 2.675 rounds as 2.675), never on the binary expansion of the double.
// Rounding toward or away from zero first cuts that form to 15 significant digits, so
// 0.1+0.2 rounds up as 0.3. `digits` (-15 to 15) counts
// the decimals kept; a negative count rounds to tens, hundreds, ... The result is the double
// nearest to the rounded decimal.
enum class DecimalRounding : std::uint8_t {
    HalfAway,    // ROUND: 5 and above away from zero
    TowardZero,  // ROUNDDOWN, TRUNC
    AwayFromZero // ROUNDUP: any digit cut off moves away from zero
};
double round_decimal(double x, int digits, DecimalRounding mode = DecimalRounding::HalfAway);

// Rounds to a whole number, halves away from zero (2.5 to 3, -2.5 to -3).
double round_half_away(double x);

}  // namespace ondrel::sheets::formula
