#pragma once
// Number helpers of the render engine. Rounding is half away from zero everywhere in rendering;
// conversions to integers saturate (core/float.hpp) so that huge or not-a-number inputs never
// reach undefined behaviour.
#include <cstdint>
#include <string>

namespace ondrel::render {

// The nearest integer, halves away from zero, saturating at the 64-bit range; NaN gives 0.
std::int64_t round_to_i64(double value);

// Appends value in fixed notation with exactly `decimals` digits after the point. A value that
// rounds to zero is written without a minus sign ("0.00", never "-0.00").
void append_fixed(std::string& out, double value, int decimals);

}  // namespace ondrel::render
