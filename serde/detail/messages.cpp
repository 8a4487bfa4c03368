#include "serde/detail/messages.hpp"

#include "core/text/quoted.hpp"
#include "serde/number_text.hpp"

namespace ondrel::serde::detail {

std::string invalid_type(std::string_view found, std::string_view expected) {
    std::string out = "invalid type: ";
    out += found;
    out += ", expected ";
    out += expected;
    return out;
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    std::string out = "invalid value: ";
    out += found;
    out += ", expected ";
    out += expected;
    return out;
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    std::string out = "invalid length ";
    append_u64(out, length);
    out += ", expected ";
    out += expected;
    return out;
}

std::string missing_field(std::string_view key) {
    std::string out = "missing field `";
    out += key;
    out += '`';
    return out;
}

std::string duplicate_field(std::string_view key) {
    std::string out = "duplicate field `";
    out += key;
    out += '`';
    return out;
}

std::string name_list(std::span<const std::string_view> names) {
    std::string out;
    if (names.size() > 2) out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += names.size() == 2 ? " or " : ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    std::string out = "unknown variant `";
    out += name;
    out += names.empty() ? "`, there are no variants" : "`, expected ";
    out += name_list(names);
    return out;
}

std::string unknown_field(std::string_view name, std::span<const std::string_view> names) {
    std::string out = "unknown field `";
    out += name;
    out += names.empty() ? "`, there are no fields" : "`, expected ";
    out += name_list(names);
    return out;
}

std::string elements_in_sequence(std::size_t count) {
    std::string out;
    append_u64(out, count);
    out += count == 1 ? " element in sequence" : " elements in sequence";
    return out;
}

std::string variant_index_expected(std::size_t count) {
    std::string out = "variant index 0 <= i < ";
    append_u64(out, count);
    return out;
}

std::string found_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string found_uint(std::uint64_t value) {
    std::string out = "integer `";
    append_u64(out, value);
    out += '`';
    return out;
}

std::string found_int(std::int64_t value) {
    std::string out = "integer `";
    append_i64(out, value);
    out += '`';
    return out;
}

std::string found_float(double value) {
    std::string out = "floating point `";
    append_f64(out, value);
    out += '`';
    return out;
}

std::string found_string(std::string_view text) { return "string " + text::quoted(text); }

}  // namespace ondrel::serde::detail
