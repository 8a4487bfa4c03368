#pragma once
// Parses one JSON value at the lexer's position into a tree (used by parse_json, and by the
// reader of JSON text when it must keep a value whole for later).
#include "serde/detail/json_lexer.hpp"
#include "serde/json.hpp"

namespace ondrel::serde::detail {

// `depth` is the nesting the caller already holds; the value may add max_depth - depth levels.
// On failure the lexer holds the error.
bool parse_json_value(JsonLexer& lexer, const ParseOptions& options, std::uint32_t depth, Json& out);

}  // namespace ondrel::serde::detail
