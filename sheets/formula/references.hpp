#pragma once
// References, ranges and defined names in evaluation: the sheet a reference names, the stored
// values of single cells, rectangles and spans of sheets, whole-column ranges bounded by the
// stored rows, references into other workbooks (their cached values), and defined names.
//
// Rectangles are visited over their stored cells only: a position beyond the stored rows or
// beyond its row's stored cells is empty and costs nothing, so A1:XFD1048576 on a small sheet
// reads what the sheet holds. Readers that must hand out one value per position (operators,
// matrix arguments) refuse rectangles larger than kMaxMaterialisedCells with Error(Num).
#include "sheets/formula/context.hpp"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula {

inline constexpr std::uint64_t kMaxMaterialisedCells = std::uint64_t{1} << 22;

using CellRows = std::vector<std::vector<CellValue>>;

// One rectangle of one sheet, bounds inclusive; positions beyond the stored data are empty.
struct SheetRect {
    const Sheet* sheet = nullptr;
    std::uint64_t top = 0;
    std::uint64_t left = 0;
    std::uint64_t bottom = 0;
    std::uint64_t right = 0;
    std::uint64_t height() const { return bottom - top + 1; }
    std::uint64_t width() const { return right - left + 1; }
};

// The cells of a range reference: one rectangle per sheet of its span, in order, or the cached
// rows of another workbook.
struct ResolvedRange {
    std::vector<SheetRect> rects;
    std::optional<CellRows> external;
    std::uint64_t cell_count() const;
};

// The sheet a reference names (found by name, exactly then case-insensitively), or the
// context's sheet; a missing or unloaded sheet is Error(Ref).
std::expected<const Sheet*, ErrorValue> choose_sheet(const std::optional<std::string>& sheet, const EvalContext& ctx);
// Every sheet a reference covers: the context's, the named one, or all from the first to the last
// of a span in workbook order; a missing or unloaded sheet is Error(Ref).
std::expected<std::vector<const Sheet*>, ErrorValue> sheets_of_reference(const std::optional<std::string>& sheet,
                                                                        const std::optional<std::string>& sheet_end,
                                                                        const EvalContext& ctx);

std::expected<ResolvedRange, ErrorValue> resolve_range(const RangeExpr& range, const EvalContext& ctx);

// The value of a single-cell reference (Error(Value) for a sheet span).
EvalValue cell_reference_value(const CellRefToken& ref, const EvalContext& ctx);

// A rectangle that reaches the last row or the last column of the grid (A1:A1048576,
// A1:XFD1048576) is a whole-column or whole-row reference written as a range: it is cut at the
// used area of its sheet the way A:A is (at least one row and one column stay). Other rectangles
// are returned as they are.
SheetRect within_used_area(const SheetRect& rect);

// The values of a range for operators and element-wise calls, one per position, read straight
// from the stored cells; whole-column and whole-row rectangles are cut at the used area first.
// More than kMaxMaterialisedCells positions are Error(Num).
std::expected<ArrayRows, ErrorValue> reference_array(const RangeExpr& range, const EvalContext& ctx);

// One value per position, row by row (the rows of later sheets of a span below earlier ones).
std::expected<CellRows, ErrorValue> reference_rows(const RangeExpr& range, const EvalContext& ctx);
std::expected<std::vector<CellValue>, ErrorValue> reference_cells(const RangeExpr& range, const EvalContext& ctx);
// The cell at one position on every sheet of a span; nothing on failure.
std::optional<std::vector<CellValue>> sheet_span_cells(const CellRefToken& ref, const EvalContext& ctx);

// Range arguments: a range (or whole-column range, or a name of one) read from one sheet.
// arg_range_rect names the rectangle without reading it.
std::expected<SheetRect, ErrorValue> arg_range_rect(std::span<const Expr> args, std::size_t index,
                                                    const EvalContext& ctx);
std::expected<CellRows, ErrorValue> arg_range_matrix(std::span<const Expr> args, std::size_t index,
                                                     const EvalContext& ctx);
// An array result as cells, else the argument read as a range.
std::expected<CellRows, ErrorValue> arg_matrix(std::span<const Expr> args, std::size_t index, const EvalContext& ctx);
// One row, or one column, of cells.
std::expected<std::vector<CellValue>, ErrorValue> arg_vector(std::span<const Expr> args, std::size_t index,
                                                             const EvalContext& ctx);

// A:C bounded by the stored rows of its sheet (at least one row): A1:C<n>.
std::optional<RangeExpr> expand_column_range(const ColRangeToken& columns, const EvalContext& ctx);

// The expression a defined name stands for: a reference held by a variable of that name first,
// then names local to the context's sheet, then global names; names referring to names are
// followed through at most ten names.
std::optional<Expr> resolve_defined_name(std::string_view name, const EvalContext& ctx, int depth = 0);
// The reference a node stands for: the node itself when it is a cell, range or whole-column
// reference, the reference a LET or LAMBDA variable holds, or the one a defined name stands for
// (kept in `storage`); null for anything else.
const Expr* reference_node(const Expr& node, const EvalContext& ctx, std::optional<Expr>& storage);

// Whether a LET or LAMBDA variable of that name is in scope: it stands for a value and hides a
// defined name of the same name.
bool is_bound_variable(std::string_view name, const EvalContext& ctx);
// The name node a reader looks up as a defined name: a bare name no variable in scope hides, or
// a variable that holds a reference (resolve_defined_name gives that reference). Anything else,
// a variable holding a value included, is nothing here and is read as the value it holds.
const NameExpr* defined_name_node(const Expr& node, const EvalContext& ctx);

EvalValue cell_to_value(const CellValue& cell);
// A copy of the cell with a date-time that parses replaced by its serial number.
CellValue cell_for_evaluation(const CellValue& cell);
// The cell as evaluation reads it: a date-time that parses becomes a number in `scratch`, every
// other cell is returned as it is (no copy).
const CellValue& evaluation_view(const CellValue& cell, CellValue& scratch);

std::optional<std::pair<std::uint64_t, std::uint64_t>> reference_top_left(const Expr& node);
// Rows and columns of a reference node (a defined name measured by what it stands for), or of
// an array it evaluates to; nothing for anything else.
std::optional<std::pair<std::uint64_t, std::uint64_t>> reference_dimensions(const Expr& node, const EvalContext& ctx);

// Calls f(row_offset, col_offset, cell) for every stored cell of the rectangle in reading order,
// offsets relative to its top-left corner; stored cells only, the cell as stored. When f returns
// bool, false stops the walk (and this returns false).
template <class F>
bool for_each_stored_cell(const SheetRect& r, F&& f) {
    const auto& rows = r.sheet->rows.get();
    const std::uint64_t row_end = std::min<std::uint64_t>(r.bottom + 1, rows.size());
    for (std::uint64_t row = r.top; row < row_end; ++row) {
        const auto& cells = rows[row].cells;
        const std::uint64_t col_end = std::min<std::uint64_t>(r.right + 1, cells.size());
        for (std::uint64_t col = r.left; col < col_end; ++col) {
            if constexpr (std::is_same_v<decltype(f(row, col, cells[col].value)), bool>) {
                if (!f(row - r.top, col - r.left, cells[col].value)) return false;
            } else {
                f(row - r.top, col - r.left, cells[col].value);
            }
        }
    }
    return true;
}

}  // namespace ondrel::sheets::formula
