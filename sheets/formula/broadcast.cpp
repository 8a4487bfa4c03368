#include "sheets/formula/broadcast.hpp"

#include <algorithm>

namespace ondrel::sheets::formula {
namespace {

std::size_t width(const ArrayRows& rows) {
    std::size_t w = 0;
    for (const auto& row : rows) w = std::max(w, row.size());
    return w;
}

}  // namespace

ArrayShape broadcast_shape(std::span<const EvalValue* const> operands) {
    ArrayShape shape;
    for (const EvalValue* v : operands) {
        if (!v->is_array()) continue;
        shape.rows = std::max(shape.rows, v->as_array().size());
        shape.cols = std::max(shape.cols, width(v->as_array()));
    }
    return shape;
}

EvalValue broadcast_element(const EvalValue& operand, std::size_t row, std::size_t col) {
    if (!operand.is_array()) return operand;
    const ArrayRows& rows = operand.as_array();
    if (rows.empty()) return EvalValue::error(ErrorValue::NotAvailable);
    const std::size_t r = rows.size() == 1 ? 0 : row;
    if (r >= rows.size()) return EvalValue::error(ErrorValue::NotAvailable);
    // A single column is stretched; the first row tells (ragged rows are #N/A where short).
    const std::size_t c = rows[0].size() == 1 ? 0 : col;
    if (c >= rows[r].size()) return EvalValue::error(ErrorValue::NotAvailable);
    return rows[r][c];
}

}  // namespace ondrel::sheets::formula
