#include "render/geometry/decimal_number.hpp"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace ondrel::render {
namespace {

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// digits [. digits] [e|E [sign] digits], with at least one digit before the exponent.
bool is_plain_decimal(std::string_view s) {
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return false;
    if (i == s.size()) return true;
    if (s[i] != 'e' && s[i] != 'E') return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i == s.size() && i > exponent_start;
}

}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
    // Most numbers in geometry are short integers ("100000", "-5400000"): read them directly,
    // exactly, without the general floating-point reader.
    {
        std::string_view digits = text;
        const bool minus = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        if (!digits.empty() && digits.size() <= 15) {
            std::int64_t value = 0;
            bool all_digits = true;
            for (const char c : digits) {
                if (!is_digit(c)) {
                    all_digits = false;
                    break;
                }
                value = value * 10 + (c - '0');
            }
            if (all_digits) {
                const double v = static_cast<double>(value);
                return minus ? -v : v;
            }
        }
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        if (!is_plain_decimal(text)) return std::nullopt;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
        // Out of range: from_chars leaves the value alone, while the decimal reading gives
        // infinity for huge magnitudes and zero for tiny ones; strtod gives exactly that.
        if (res.ec == std::errc::result_out_of_range) {
            value = std::strtod(std::string(text).c_str(), nullptr);
        } else if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

}  // namespace ondrel::render
