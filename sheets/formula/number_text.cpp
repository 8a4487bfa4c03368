#include "sheets/formula/number_text.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace ondrel::sheets::formula {
namespace {


}  // namespace

std::optional<double> parse_plain_number(std::string_view t) {
    if (t.empty()) return std::nullopt;
    bool negative = false;
    std::string_view body = t;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (detail::ascii_iequals(body, "inf") || detail::ascii_iequals(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (detail::ascii_iequals(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

    // Validate the grammar ourselves: from_chars is more lenient ("nan(...)", hex forms).
    std::size_t i = 0;
    std::size_t int_digits = 0;
    while (i < body.size() && detail::is_ascii_digit(body[i])) ++i, ++int_digits;
    std::size_t frac_digits = 0;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && detail::is_ascii_digit(body[i])) ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < body.size() && detail::is_ascii_digit(body[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;

    double value = 0.0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, as the decimal reads.
        std::size_t e = body.find_first_of("eE");
        bool tiny = false;
        if (e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-') tiny = true;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc{} || res.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> parse_number_text(std::string_view text) {
    const std::string_view t = text::trim(text);
    if (t.empty()) return std::nullopt;
    const std::size_t comma = t.find(',');
    if (comma == std::string_view::npos) return parse_plain_number(t);
    const std::size_t point = t.find('.');
    std::string s;
    s.reserve(t.size());
    if (point == std::string_view::npos) {
        for (char c : t) s.push_back(c == ',' ? '.' : c);
    } else if (point < comma) {
        for (char c : t) {
            if (c == '.') continue;
            s.push_back(c == ',' ? '.' : c);
        }
    } else {
        for (char c : t) {
            if (c != ',') s.push_back(c);
        }
    }
    return parse_plain_number(s);
}

}  // namespace ondrel::sheets::formula
