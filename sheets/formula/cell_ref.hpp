#pragma once
// A1 text of a single cell as formulas and callers pass it, and element access of array
// operands.
#include "sheets/formula/value.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ondrel::sheets::formula {

// "A"=0 ... "Z"=25, "AA"=26, "XFD"=16383; letters in either case; nothing for an empty text,
// another character, or a value that does not fit 64 bits.
std::optional<std::uint64_t> col_letters_to_index(std::string_view letters);

// "B7" or "b7" to zero-based (row, column); no "$", no sheet, no bound of the sheet applied.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view text);

// The element of an operand at (row, col): a single value stands for every position; an array
// gives its element, or #N/A outside its rows or its row's length.
EvalValue array_operand_element(const EvalValue& operand, std::size_t row, std::size_t col);

}  // namespace ondrel::sheets::formula
