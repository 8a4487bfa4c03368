#pragma once
// Numbers written with a fixed count of decimals in the Brazilian manner: "," before the
// decimals and, on request, "." between groups of three integer digits (1.234,57). FIXED, DOLLAR
// and the number formats of TEXT build their texts with it.
#include <cstdint>
#include <string>

namespace ondrel::sheets::formula {

// The absolute value rounded half up at `decimals` on its decimal form (as round_decimal), in plain positional notation (never an
// exponent), "-" in front when x itself is below zero (so -0.001 at 2 decimals is "-0,00");
// "inf" or "NaN" for a number that is not finite.
std::string format_fixed(double x, std::uint16_t decimals, bool thousands);

}  // namespace ondrel::sheets::formula
