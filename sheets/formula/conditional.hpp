#pragma once
// Argument readers shared by the conditional aggregations and counts (COUNTIF, COUNTIFS, SUMIF,
// SUMIFS, ...): an argument as a flat row-major list of cells, an argument as a criterion, and
// trailing (range, criterion) pairs.
//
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
// Pairs (first + 2k, first + 2k + 1) while both exist; the first failure is the result.
std::expected<std::vector<CriteriaPair>, ErrorValue> criteria_pairs(std::span<const Expr> args, std::size_t first,
                                                                   const EvalContext& ctx);

// The number of positions q below every list's length at which every pair's cell matches its
// criterion. Visits stored cells only: runs of positions empty in every list are counted at once.
std::uint64_t count_matching_positions(std::span<const CriteriaPair> pairs);

}  // namespace ondrel::sheets::formula
