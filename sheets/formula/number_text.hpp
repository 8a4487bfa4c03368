#pragma once
// Reading numbers written as text.
#include <optional>
#include <string_view>

namespace ondrel::sheets::formula {

// The plain decimal floating-point form and nothing else: optional sign, digits with at most one
// "." (".5" and "5." allowed), optional exponent; "inf", "infinity" and "nan" in any case. No
// white space, grouping, decimal comma, percent or currency.
std::optional<double> parse_plain_number(std::string_view text);

// The evaluator's number text: trimmed, then decimal comma or point with digit grouping
// ("1,5", "1.234,56", "1,234.56"), then the plain form.
std::optional<double> parse_number_text(std::string_view text);

}  // namespace ondrel::sheets::formula
