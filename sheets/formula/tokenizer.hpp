#pragma once
// The formula tokenizer: one formula body (without its leading "=") in either form, the English
// file form or the Portuguese display form, to a flat token list. Decimal commas become points
// first; Portuguese booleans and error literals are recognised; names are upper-cased and passed
// through (their translation happens when they are called).
#include "sheets/formula/token.hpp"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula {

// `argument_commas` decides, for formulas without ";", whether a comma directly inside a call
// separates arguments (defined names and conditional formats, stored in file syntax) or is a
// decimal comma (formulas typed by the user). Fails with InvalidToken at the byte offset where
// the unreadable token starts.
std::expected<std::vector<Token>, EvalError> tokenize(std::string_view text, bool argument_commas);

// "#N/A", "#n/d", "#NÚM!" ... to their kind (ASCII letters compared in any case); else nothing.
std::optional<ErrorValue> error_literal_from_text(std::string_view text);

}  // namespace ondrel::sheets::formula
