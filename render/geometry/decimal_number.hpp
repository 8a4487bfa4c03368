#pragma once
// Reading a whole text as a decimal floating-point number in the syntax geometry texts use: an
// optional sign, digits with an optional fraction and exponent (".5" and "5." included), or the
// words inf, infinity and nan in any letter case. Nothing else reads: no blanks, no hexadecimal.
#include <optional>
#include <string_view>

namespace ondrel::render {

std::optional<double> parse_decimal_number(std::string_view text);

}  // namespace ondrel::render
