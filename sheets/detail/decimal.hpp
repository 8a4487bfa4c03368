#pragma once
// Numbers read from attribute values of spreadsheet parts. Whole numbers are decimal digits with
// an optional leading "+" (a "-" only where the type is signed), nothing else: no blanks, no
// digit separators, no hexadecimal; a value that does not fit the type is no number. Floats are
// the usual decimal forms ("5", "5.", ".5", "1.5e-3", an optional sign) plus "inf", "infinity"
// and "nan" in any case.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::sheets::detail {

std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint8_t> parse_u8(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::int16_t> parse_i16(std::string_view text);
std::optional<double> parse_f64(std::string_view text);

}  // namespace ondrel::sheets::detail
