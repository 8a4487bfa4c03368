#include "serde/engine/json_common.hpp"

#include "core/text/utf8.hpp"
#include "serde/detail/json_lexer.hpp"
#include "serde/detail/messages.hpp"
#include "serde/number_text.hpp"

namespace ondrel::serde::engine {

std::string json_found(const Json& value) {
    switch (value.kind()) {
        case JsonKind::Null: return "null";
        case JsonKind::Bool: return detail::found_bool(value.as_bool());
        case JsonKind::UInt: return detail::found_uint(value.as_u64());
        case JsonKind::NegInt: return detail::found_int(value.as_i64());
        case JsonKind::Float: return detail::found_float(value.as_f64());
        case JsonKind::String: return detail::found_string(value.as_string());
        case JsonKind::Array: return "sequence";
        case JsonKind::Object: return "map";
    }
    return "null";
}

bool json_bool(Source& src, const Json& v, bool& out) {
    if (!v.is_bool()) return src.fail(detail::invalid_type(json_found(v), "a boolean"));
    out = v.as_bool();
    return true;
}

bool json_uint(Source& src, const Json& v, std::uint64_t& out, std::uint64_t max, std::string_view word) {
    if (v.kind() == JsonKind::UInt && v.as_u64() <= max) {
        out = v.as_u64();
        return true;
    }
    if (v.is_integer()) return src.fail(detail::invalid_value(json_found(v), word));
    return src.fail(detail::invalid_type(json_found(v), word));
}

bool json_int(Source& src, const Json& v, std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    if (!v.is_integer()) return src.fail(detail::invalid_type(json_found(v), word));
    const auto value = v.get_i64();
    if (!value || *value < min || *value > max) return src.fail(detail::invalid_value(json_found(v), word));
    out = *value;
    return true;
}

bool json_float(Source& src, const Json& v, double& out, std::string_view word) {
    if (!v.is_number()) return src.fail(detail::invalid_type(json_found(v), word));
    out = v.as_f64();
    return true;
}

bool json_string(Source& src, const Json& v, std::string& out, std::string_view expecting) {
    if (!v.is_string()) return src.fail(detail::invalid_type(json_found(v), expecting));
    out = v.as_string();
    return true;
}

bool json_variant_id(Source& src, const Json& v, std::span<const std::string_view> names, bool by_position,
                     std::size_t& index) {
    if (v.is_string()) return lookup_variant(src, names, v.as_string(), index);
    if (by_position && v.kind() == JsonKind::UInt) {
        if (v.as_u64() >= names.size()) {
            return src.fail(detail::invalid_value(json_found(v), detail::variant_index_expected(names.size())));
        }
        index = static_cast<std::size_t>(v.as_u64());
        return true;
    }
    return src.fail(detail::invalid_type(json_found(v), "variant identifier"));
}

bool lookup_variant(Source& src, std::span<const std::string_view> names, std::string_view name, std::size_t& index) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            index = i;
            return true;
        }
    }
    return src.fail(detail::unknown_variant(name, names));
}

namespace {

// The key parsed as one JSON number, or a failure "expected key to be a number in quotes".
bool parse_key_number(Source& src, std::string_view key, Json& number) {
    const bool starts_like_number = !key.empty() && (key[0] == '-' || (key[0] >= '0' && key[0] <= '9'));
    detail::JsonLexer lexer(key);
    if (!starts_like_number || !lexer.read_number(number) || !lexer.at_end()) {
        return src.fail("invalid value: expected key to be a number in quotes");
    }
    return true;
}

// The position that the key parser reached: the end of the key, on line 1.
std::string at_key_end(std::string_view key) {
    std::string out = " at line 1 column ";
    append_u64(out, text::count_code_points(key));
    return out;
}

}  // namespace

bool read_uint_key(Source& src, std::string_view key, std::uint64_t max, std::string_view word, bool with_position,
                   std::uint64_t& out) {
    Json number;
    if (!parse_key_number(src, key, number)) return false;
    if (number.kind() == JsonKind::UInt && number.as_u64() <= max) {
        out = number.as_u64();
        return true;
    }
    const std::string found = json_found(number);
    const std::string message = number.kind() == JsonKind::Float ? detail::invalid_type(found, word)
                                                                   : detail::invalid_value(found, word);
    return src.fail(with_position ? message + at_key_end(key) : message);
}

bool read_int_key(Source& src, std::string_view key, std::int64_t min, std::int64_t max, std::string_view word,
                  bool with_position, std::int64_t& out) {
    Json number;
    if (!parse_key_number(src, key, number)) return false;
    const auto value = number.get_i64();
    if (number.kind() != JsonKind::Float && value && *value >= min && *value <= max) {
        out = *value;
        return true;
    }
    const std::string found = json_found(number);
    const std::string message = number.kind() == JsonKind::Float ? detail::invalid_type(found, word)
                                                                   : detail::invalid_value(found, word);
    return src.fail(with_position ? message + at_key_end(key) : message);
}

}  // namespace ondrel::serde::engine
