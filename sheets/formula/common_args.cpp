#include "sheets/formula/common_args.hpp"

#include "sheets/formula/references.hpp"

namespace ondrel::sheets::formula {
namespace {

std::expected<std::vector<CellValue>, ErrorValue> joined_rows(std::span<const Expr> args, std::size_t index,
                                                              const EvalContext& ctx) {
    auto rows = arg_matrix(args, index, ctx);
    if (!rows) return std::unexpected(rows.error());
    if (rows->size() == 1) return std::move(rows->front());
    std::vector<CellValue> cells;
    for (auto& row : *rows) {
        for (auto& cell : row) cells.push_back(std::move(cell));
    }
    return cells;
}

}  // namespace

std::expected<std::vector<NumberPair>, ErrorValue> read_number_pairs(std::span<const Expr> args, std::size_t first,
                                                                     std::size_t second, const EvalContext& ctx) {
    const auto ys = joined_rows(args, first, ctx);
    if (!ys) return std::unexpected(ys.error());
    const auto xs = joined_rows(args, second, ctx);
    if (!xs) return std::unexpected(xs.error());
    if (ys->size() != xs->size()) return std::unexpected(ErrorValue::NotAvailable);
    std::vector<NumberPair> pairs;
    pairs.reserve(ys->size());
    for (std::size_t i = 0; i < ys->size(); ++i) {
        const CellValue& y = (*ys)[i];
        const CellValue& x = (*xs)[i];
        if (y.is_error()) return std::unexpected(error_from_text(y.text()));
        if (!x.is_number()) {
            if (x.is_error()) return std::unexpected(error_from_text(x.text()));
            continue;
        }
        if (y.is_number()) pairs.push_back(NumberPair{x.as_number(), y.as_number()});
    }
    return pairs;
}

std::expected<NumberMatrix, ErrorValue> read_number_matrix(std::span<const Expr> args, std::size_t index,
                                                           const EvalContext& ctx) {
    if (index < args.size() && args[index].kind() == ExprKind::Number) {
        return NumberMatrix{{args[index].as_number()}};
    }
    const auto rows = arg_matrix(args, index, ctx);
    if (!rows) return std::unexpected(rows.error());
    NumberMatrix matrix;
    matrix.reserve(rows->size());
    for (const auto& row : *rows) {
        auto& out = matrix.emplace_back();
        out.reserve(row.size());
        for (const CellValue& cell : row) {
            if (cell.is_number()) {
                out.push_back(cell.as_number());
                continue;
            }
            return std::unexpected(cell.is_error() ? error_from_text(cell.text()) : ErrorValue::Value);
        }
    }
    return matrix;
}

EvalValue matrix_to_array(const NumberMatrix& matrix) {
    ArrayRows rows;
    rows.reserve(matrix.size());
    for (const auto& row : matrix) {
        auto& out = rows.emplace_back();
        out.reserve(row.size());
        for (double n : row) out.push_back(EvalValue::number(n));
    }
    return EvalValue::array(std::move(rows));
}

}  // namespace ondrel::sheets::formula
