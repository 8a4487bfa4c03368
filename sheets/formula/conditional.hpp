#pragma once
// Argument readers shared by the conditional aggregations and counts (COUNTIF, COUNTIFS, SUMIF,
// SUMIFS, ...): an argument as a flat row-major list of cells, an argument as a criterion, and
// trailing (range, criterion) pairs.
//
// A range, a single cell, a whole-column range (down to the last row of the grid) or a defined
// name standing for one of these is read as a list; anything else is evaluated to one value.
// A list read from a sheet is a view of the sheet's rectangle, not a copy: positions beyond the
// stored cells are empty without being stored anywhere, and the stored cells can be walked in
// position order. A whole column or a whole sheet costs what the sheet holds.
#include "sheets/formula/context.hpp"
#include "sheets/formula/criterion.hpp"
#include "sheets/formula/references.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace ondrel::sheets::formula {

class CellList {
public:
    static CellList of_rect(const SheetRect& rect) { return CellList(rect); }
    static CellList of_value(CellValue value) { return CellList(std::move(value)); }

    std::uint64_t size() const;
    std::uint64_t height() const { return is_rect_ ? rect_.height() : 1; }
    std::uint64_t width() const { return is_rect_ ? rect_.width() : 1; }
    bool same_shape(const CellList& other) const { return height() == other.height() && width() == other.width(); }
    // The list of `shape`'s height and width from this list's top-left cell, cut at the sheet's
    // edge; a single value stays itself.
    CellList with_shape_of(const CellList& shape) const;
    // The sheet's column the list reads, when it is a single column of a sheet.
    std::optional<SheetRect> column() const {
        if (!is_rect_ || rect_.left != rect_.right) return std::nullopt;
        return rect_;
    }
    // The cell at position q (empty beyond the stored cells); date-times that parse read as
    // their serial numbers.
    const CellValue& at(std::uint64_t q, CellValue& scratch) const;

    // Walks the stored positions in increasing order.
    class Cursor {
    public:
        explicit Cursor(const CellList& list);
        bool done() const { return done_; }
        std::uint64_t position() const { return position_; }
        const CellValue& cell(CellValue& scratch) const;
        void advance();

    private:
        void settle();
        const CellList& list_;
        std::uint64_t row_ = 0;  // sheet row and column of a rectangle's current cell
        std::uint64_t col_ = 0;
        std::uint64_t position_ = 0;
        bool done_ = false;
    };

private:
    explicit CellList(const SheetRect& rect) : rect_(rect), is_rect_(true) {}
    explicit CellList(CellValue value) : value_(std::move(value)) {}

    SheetRect rect_;
    CellValue value_;
    bool is_rect_ = false;
};

std::expected<CellList, ErrorValue> argument_cells(std::span<const Expr> args, std::size_t index,
                                                   const EvalContext& ctx);
std::expected<Criterion, ErrorValue> criterion_argument(std::span<const Expr> args, std::size_t index,
                                                        const EvalContext& ctx);

struct CriteriaPair {
    CellList cells;
    Criterion criterion;
};
// Pairs (first + 2k, first + 2k + 1) while both exist; the first failure is the result, and
// ranges of different heights or widths are Error(Value).
std::expected<std::vector<CriteriaPair>, ErrorValue> criteria_pairs(std::span<const Expr> args, std::size_t first,
                                                                   const EvalContext& ctx);

// The number of positions q below every list's length at which every pair's cell matches its
// criterion. Visits stored cells only: runs of positions empty in every list are counted at once.
std::uint64_t count_matching_positions(std::span<const CriteriaPair> pairs);

}  // namespace ondrel::sheets::formula
