#pragma once
// Numbers as text, in the one layout that every JSON writer of the product and every message of the
// serialisation engine uses.
//
// Floats: the shortest decimal digits that read back to the same double. When the decimal exponent
// of the first digit lies in -5..15 the number is written in fixed notation, a whole value keeping
// ".0" (100.0, 1000000000000000.0, 0.00001); otherwise in scientific notation with a signed
// exponent (1e+16, 1.5e+16, 1e-6, 2.5e-7). Zero is 0.0 or -0.0.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ondrel::serde {

// Room for the longest text any function here writes.
inline constexpr std::size_t kNumberTextMax = 32;

char* write_u64(char* out, std::uint64_t value);
char* write_i64(char* out, std::int64_t value);
// Not-finite values are written "NaN", "inf" and "-inf" (the JSON writers write null instead).
char* write_f64(char* out, double value);
// The shortest digits that read back to the same float (for 32-bit fields).
char* write_f32(char* out, float value);

void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);
void append_f64(std::string& out, double value);

}  // namespace ondrel::serde
