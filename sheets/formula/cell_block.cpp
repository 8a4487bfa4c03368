#include "sheets/formula/cell_block.hpp"

#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/reference_argument.hpp"

namespace ondrel::sheets::formula {
namespace {

const CellValue& empty_cell() {
    static const CellValue kEmpty;
    return kEmpty;
}

}  // namespace

CellBlock CellBlock::of_array(const ArrayRows& rows) {
    CellRows cells;
    cells.reserve(rows.size());
    for (const auto& row : rows) {
        auto& dest = cells.emplace_back();
        dest.reserve(row.size());
        for (const auto& v : row) dest.push_back(value_to_cell_value(v));
    }
    return CellBlock(std::move(cells));
}

std::uint64_t CellBlock::rows() const {
    if (const auto* rect = std::get_if<SheetRect>(&source_)) return rect->height();
    return std::get<CellRows>(source_).size();
}

std::uint64_t CellBlock::row_length(std::uint64_t row) const {
    if (const auto* rect = std::get_if<SheetRect>(&source_)) return rect->width();
    return std::get<CellRows>(source_)[row].size();
}

bool CellBlock::single_column() const {
    if (const auto* rect = std::get_if<SheetRect>(&source_)) return rect->width() == 1;
    for (const auto& row : std::get<CellRows>(source_)) {
        if (row.size() != 1) return false;
    }
    return true;
}

const CellValue& CellBlock::at(std::uint64_t row, std::uint64_t column, CellValue& scratch) const {
    if (const auto* rect = std::get_if<SheetRect>(&source_)) {
        const Cell* cell = cell_at(*rect->sheet, rect->top + row, rect->left + column);
        return cell ? evaluation_view(cell->value, scratch) : empty_cell();
    }
    return std::get<CellRows>(source_)[row][column];
}

std::uint64_t CellVector::size() const {
    if (!block_) return 0;
    return column_ ? block_->rows() : block_->row_length(0);
}

const CellValue& CellVector::at(std::uint64_t i, CellValue& scratch) const {
    return column_ ? block_->at(i, 0, scratch) : block_->at(0, i, scratch);
}

std::optional<SheetRect> CellVector::line() const {
    if (!block_ || block_->rect() == nullptr) return std::nullopt;
    SheetRect r = *block_->rect();
    if (column_) {
        r.right = r.left;
    } else {
        r.bottom = r.top;
    }
    return r;
}

std::expected<CellBlock, ErrorValue> arg_range_block(std::span<const Expr> args, std::size_t index,
                                                     const EvalContext& ctx) {
    const auto rect = arg_range_rect(args, index, ctx);
    if (!rect) return std::unexpected(rect.error());
    return CellBlock::of_rect(*rect);
}

std::expected<CellBlock, ErrorValue> arg_block(std::span<const Expr> args, std::size_t index, const EvalContext& ctx) {
    // A reference is read in place, never evaluated into a copy of its cells first.
    if (index < args.size() && !reference_argument(args[index], ctx)) {
        const auto value = eval_node(args[index], ctx);
        if (value && value->is_array()) return CellBlock::of_array(value->as_array());
    }
    return arg_range_block(args, index, ctx);
}

std::expected<CellVector, ErrorValue> arg_vector_view(std::span<const Expr> args, std::size_t index,
                                                      const EvalContext& ctx) {
    auto block = arg_block(args, index, ctx);
    if (!block) return std::unexpected(block.error());
    const std::uint64_t rows = block->rows();
    if (rows == 0) return CellVector();
    if (rows == 1) return CellVector(std::move(*block), false);
    if (!block->single_column()) return std::unexpected(ErrorValue::Value);
    return CellVector(std::move(*block), true);
}

}  // namespace ondrel::sheets::formula
