#pragma once
// Argument readers shared by the functions of the second table: paired numbers (regression,
// paired sums) and numeric matrices (matrix functions, trend lines), and the way back from a
// matrix of numbers to an array result.
#include "sheets/formula/context.hpp"

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

namespace ondrel::sheets::formula {

struct NumberPair {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const NumberPair&) const = default;
};

// Row-major; each row as long as the source row it came from.
using NumberMatrix = std::vector<std::vector<double>>;

// The positions where both arguments hold numbers, in order, as (x from `second`, y from
// `first`). Lists of different lengths are #N/A whatever they hold; an error cell in `first`,
// or in `second` where `first` is not an error, is the result at the earliest position.
std::expected<std::vector<NumberPair>, ErrorValue> read_number_pairs(std::span<const Expr> args, std::size_t first,
                                                                     std::size_t second, const EvalContext& ctx);

// A number literal is the 1x1 matrix of itself; anything else is read as a matrix of cells
// whose every cell must be a number (an error cell gives its error, any other cell #VALUE!).
std::expected<NumberMatrix, ErrorValue> read_number_matrix(std::span<const Expr> args, std::size_t index,
                                                           const EvalContext& ctx);

EvalValue matrix_to_array(const NumberMatrix& matrix);

}  // namespace ondrel::sheets::formula
