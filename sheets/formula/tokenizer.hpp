#pragma once
// The formula tokenizer: one formula body (without its leading "=") in either form, the English
// file form or the Portuguese display form, to a flat token list. Decimal commas become points
// first; Portuguese booleans and error literals are recognised; names are upper-cased and passed
// through (their translation happens when they are called).
#include "sheets/formula/token.hpp"

#include <cstddef>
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

// Formula texts longer than this many characters are refused before they are read: a longer
// text is no formula anyone writes, and reading a text of megabytes takes seconds and memory.
inline constexpr std::size_t kMaxFormulaChars = 8192;

// As tokenize, for a text from outside (typed, stored in a file or a defined name, built by
// INDIRECT): one longer than kMaxFormulaChars characters is a syntax error saying so.
std::expected<std::vector<Token>, EvalError> tokenize_formula(std::string_view text, bool argument_commas);

// "#N/A", "#n/d", "#NÚM!" ... to their kind (ASCII letters compared in any case); else nothing.
std::optional<ErrorValue> error_literal_from_text(std::string_view text);

}  // namespace ondrel::sheets::formula
