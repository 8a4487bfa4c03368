// What a CSV field holds: a number under the chosen decimal separator, or a text made safe to store
// in a cell. The number rules are strict on purpose: codes with leading zeros (postal codes, "007"),
// fields with blanks, percent or currency signs, and malformed groupings all stay text, so an import
// never turns an identifier into a number by accident.
#include "sheets/csv_import.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ondrel::sheets {

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return detail::is_ascii_digit(c); });
}

// Digits with no leading 0 unless the 0 is alone.
bool plain_integer(std::string_view s) { return all_digits(s) && (s.size() == 1 || s.front() != '0'); }

std::string utf8_of(char32_t c) {
    std::string out;
    text::append_utf8(out, c);
    return out;
}

// The decimal exponent of the leading significant digit of digits "int.frac" times 10^exp, used
// only to tell an overflow from an underflow; saturates instead of overflowing.
std::int64_t magnitude(std::string_view integer, std::string_view fraction, std::string_view exponent) {
    std::int64_t exp = 0;
    bool negative = false;
    for (const char c : exponent) {
        if (c == '-') negative = true;
        if (detail::is_ascii_digit(c)) exp = std::min<std::int64_t>(exp * 10 + (c - '0'), 1'000'000'000);
    }
    if (negative) exp = -exp;
    const std::size_t first = integer.find_first_not_of('0');
    if (first != std::string_view::npos) return exp + static_cast<std::int64_t>(integer.size() - first) - 1;
    const std::size_t lead = fraction.find_first_not_of('0');
    if (lead == std::string_view::npos) return std::numeric_limits<std::int64_t>::min();  // zero
    return exp - static_cast<std::int64_t>(lead) - 1;
}

}  // namespace

std::optional<std::string> ungroup_thousands(std::string_view text, char32_t separator) {
    const std::string sep = utf8_of(separator);
    std::string digits;
    std::size_t groups = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        const std::string_view group = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!all_digits(group)) return std::nullopt;
        if (groups == 0) {
            if (group.size() > 3 || group.front() == '0') return std::nullopt;
        } else if (group.size() != 3) {
            return std::nullopt;
        }
        digits.append(group);
        ++groups;
        if (at == std::string_view::npos) break;
        start = at + sep.size();
    }
    if (groups < 2) return std::nullopt;
    return digits;
}

namespace {

// The common forms, digits with an optional fraction after a full stop, are their own normal form
// and go straight to the float reader; none means "take the general path".
std::optional<double> plain_number(std::string_view signed_field, std::string_view body, char32_t decimal) {
    std::size_t i = 0;
    while (i < body.size() && detail::is_ascii_digit(body[i])) ++i;
    const std::size_t integer_digits = i;
    if (integer_digits == 0 || (integer_digits > 1 && body[0] == '0')) return std::nullopt;
    if (i < body.size() && body[i] == '.' && decimal == U'.') {
        const std::size_t fraction = ++i;
        while (i < body.size() && detail::is_ascii_digit(body[i])) ++i;
        if (i == fraction) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(signed_field.data(), signed_field.data() + signed_field.size(), value);
    if (ec != std::errc() || end != signed_field.data() + signed_field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parse_csv_number(std::string_view field, char32_t decimal) {
    const char32_t thousands = decimal == U',' ? U'.' : U',';
    bool negative = false;
    if (field.starts_with('+')) {
        field.remove_prefix(1);
    } else if (field.starts_with('-')) {
        negative = true;
        if (const auto n = plain_number(field, field.substr(1), decimal)) return n;
        field.remove_prefix(1);
    } else if (const auto n = plain_number(field, field, decimal)) {
        return n;
    }

    std::string_view mantissa = field;
    std::string_view exponent;
    bool has_exponent = false;
    const auto is_e = [](char c) { return c == 'e' || c == 'E'; };
    if (const auto e = std::find_if(field.begin(), field.end(), is_e); e != field.end()) {
        const auto at = static_cast<std::size_t>(e - field.begin());
        exponent = field.substr(at + 1);
        mantissa = field.substr(0, at);
        has_exponent = true;
        std::string_view digits = exponent;
        if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
        if (!all_digits(digits)) return std::nullopt;
    }

    const std::string d = utf8_of(decimal);
    const std::string t = utf8_of(thousands);
    std::string integer;
    std::string_view fraction;
    if (const std::size_t at = mantissa.find(d); at != std::string_view::npos) {
        const std::string_view int_part = mantissa.substr(0, at);
        fraction = mantissa.substr(at + d.size());
        if (!all_digits(fraction)) return std::nullopt;
        if (int_part.find(t) != std::string_view::npos) {
            auto ungrouped = ungroup_thousands(int_part, thousands);
            if (!ungrouped) return std::nullopt;
            integer = std::move(*ungrouped);
        } else if (int_part.empty()) {
            integer.assign(1, '0');
        } else if (plain_integer(int_part)) {
            integer = int_part;
        } else {
            return std::nullopt;
        }
    } else if (mantissa.find(t) != std::string_view::npos) {
        if (auto ungrouped = ungroup_thousands(mantissa, thousands)) {
            integer = std::move(*ungrouped);
        } else if (decimal == U',') {
            // "1.5" under a decimal comma: a full stop that groups nothing is a decimal point.
            const std::size_t dot = mantissa.find('.');
            const std::string_view int_part = mantissa.substr(0, dot);
            fraction = mantissa.substr(dot + 1);
            if (!all_digits(fraction)) return std::nullopt;
            if (int_part.empty()) {
                integer.assign(1, '0');
            } else if (plain_integer(int_part)) {
                integer = int_part;
            } else {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    } else if (plain_integer(mantissa)) {
        integer = mantissa;
    } else {
        return std::nullopt;
    }

    std::string normal;
    normal.reserve(integer.size() + fraction.size() + exponent.size() + 4);
    if (negative) normal += '-';
    normal += integer;
    if (!fraction.empty()) {
        normal += '.';
        normal += fraction;
    }
    if (has_exponent) {
        normal += 'e';
        normal += exponent;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no number at all.
        if (magnitude(integer, fraction, exponent) >= 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

std::string with_apostrophe(std::string_view field) {
    std::string out;
    out.reserve(field.size() + 1);
    out += '\'';
    out.append(field);
    return out;
}

}  // namespace

std::string sanitize_csv_text(std::string_view field, char32_t decimal) {
    if (field.empty()) return {};
    switch (field.front()) {
        case '\t':
        case '\r':
        case '+':
        case '=':
        case '@':
            return with_apostrophe(field);
        case '-':
            if (parse_csv_number(text::trim(field), decimal)) return std::string(field);
            return with_apostrophe(field);
        default:
            return std::string(field);
    }
}

}  // namespace ondrel::sheets
