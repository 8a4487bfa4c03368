#pragma once
// Plain decimal numbers as DrawingML attributes carry them. The presentation readers accept an
// optional single sign and ASCII digits only (no blanks, no exponent); a value that overflows
// its type is no value. Kept local: the editor does not pull in the spreadsheet's parsers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::slides {

// Optional "+" or "-", then digits.
std::optional<std::int64_t> parse_owned_i64(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);
// Optional "+", then digits; a "-" is never accepted.
std::optional<std::uint32_t> parse_owned_u32(std::string_view text);
std::optional<std::uint8_t> parse_u8(std::string_view text);
// The standard decimal floating-point syntax (sign, digits, fraction, exponent, inf, nan).
std::optional<double> parse_owned_f64(std::string_view text);

}  // namespace ondrel::slides
