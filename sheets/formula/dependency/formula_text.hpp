#pragma once
// How the recalculation reads the formula text of a cell, the same way everywhere: white space
// trimmed, every leading "=" dropped, structured references rewritten for the cell, tokenized
// with decimal commas (the display form cells store) and parsed.
#include "sheets/formula/token.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/formula/expr.hpp"

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// Trimmed (Unicode white space) with every leading "=" removed: "  ==A1 " gives "A1".
std::string_view formula_body(std::string_view text);

// Tokens of the text after its structured references are rewritten for that cell.
std::expected<std::vector<Token>, EvalError> tokenize_with_tables(std::string_view text, const Workbook& workbook,
                                                                  std::string_view sheet, std::uint64_t row,
                                                                  std::uint64_t col);

// The parsed formula of a stored formula text at that cell.
std::expected<Expr, EvalError> parse_cell_formula(std::string_view stored_text, const Workbook& workbook,
                                                  std::string_view sheet, std::uint64_t row, std::uint64_t col);

// Tokenized and parsed as is (no structured references), for the textual scans.
std::expected<Expr, EvalError> parse_plain_formula(std::string_view stored_text);

}  // namespace ondrel::sheets::formula::dependency
