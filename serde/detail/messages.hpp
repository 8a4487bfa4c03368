#pragma once
// The texts of failed reads, shared by every source: "invalid type: {found}, expected {expected}"
// and its siblings, the words for a found value, and lists of names.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::serde::detail {

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
std::string unknown_field(std::string_view name, std::span<const std::string_view> names);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string name_list(std::span<const std::string_view> names);
// "2 elements in sequence", "1 element in sequence".
std::string elements_in_sequence(std::size_t count);
// "variant index 0 <= i < 8".
std::string variant_index_expected(std::size_t count);

// Words for a found value.
std::string found_bool(bool value);
std::string found_uint(std::uint64_t value);
std::string found_int(std::int64_t value);
std::string found_float(double value);
// string "text", with quotes, backslashes and control characters escaped.
std::string found_string(std::string_view text);

}  // namespace ondrel::serde::detail
