#pragma once
// What the two JSON sources (tree and text) share: the words for a found JSON value, variant name
// lookup, and the keys of number-keyed maps ("number in quotes").
#include "serde/json.hpp"
#include "serde/source.hpp"

#include <span>
#include <string>
#include <string_view>

namespace ondrel::serde::engine {

std::string json_found(const Json& value);

// A parsed JSON value as the scalar a field wants, with the JSON readers' texts.
bool json_bool(Source& src, const Json& v, bool& out);
bool json_uint(Source& src, const Json& v, std::uint64_t& out, std::uint64_t max, std::string_view word);
bool json_int(Source& src, const Json& v, std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word);
bool json_float(Source& src, const Json& v, double& out, std::string_view word);
bool json_string(Source& src, const Json& v, std::string& out, std::string_view expecting);
// A tag: a variant's name, or (on a buffered copy) its position.
bool json_variant_id(Source& src, const Json& v, std::span<const std::string_view> names, bool by_position,
                     std::size_t& index);

bool lookup_variant(Source& src, std::span<const std::string_view> names, std::string_view name, std::size_t& index);

// A map key that must be the whole text of a JSON integer within range.
// From a value tree the failures of a number that was read carry the key parser's own position,
// " at line 1 column <length of the key>"; `with_position` leaves it out for readers of text, which
// give their own.
bool read_uint_key(Source& src, std::string_view key, std::uint64_t max, std::string_view word, bool with_position,
                   std::uint64_t& out);
bool read_int_key(Source& src, std::string_view key, std::int64_t min, std::int64_t max, std::string_view word,
                  bool with_position, std::int64_t& out);

}  // namespace ondrel::serde::engine
