#pragma once
// The shape that arrays of different sizes combine into, as spreadsheets pair them: the largest
// height and width among the operands, a single row or column (or a single value) stretched to
// it, and any other position an operand lacks is #N/A.
#include "sheets/formula/value.hpp"

#include <cstddef>
#include <span>

namespace ondrel::sheets::formula {

struct ArrayShape {
    std::size_t rows = 1;
    std::size_t cols = 1;
};

// Scalars count as 1 x 1; rows of a ragged array count by the longest.
ArrayShape broadcast_shape(std::span<const EvalValue* const> operands);

// The operand's element at a position of the combined shape: a scalar itself, a single row or
// column repeated along the other direction, #N/A beyond the operand.
EvalValue broadcast_element(const EvalValue& operand, std::size_t row, std::size_t col);

}  // namespace ondrel::sheets::formula
