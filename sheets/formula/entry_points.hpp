#pragma once
// The ready-made ways for the rest of the spreadsheet to evaluate a formula text that no cell
// stores: one formula against a named sheet (the formula command and the goal seek), and a
// conditional-format formula once per cell of a rectangle, written for its top-left cell and
// moved to each cell. Also the reference shifting that moves a copied formula.
#include "sheets/formula/context.hpp"

#include <cstdint>
#include <expected>
#include <string_view>

namespace ondrel::sheets::formula {

// The sheet of that name (exactly, then case-insensitively): SheetNotFound with the name given,
// or SheetNotLoaded with the sheet's stored name while its rows are not in memory.
std::expected<const Sheet*, EvalError> resolve_formula_sheet(const Workbook& workbook, std::string_view sheet_name);

// Trimmed, every leading "=" dropped, structured references rewritten (no current cell),
// decimal commas read as such, then evaluated on that sheet.
EvalResult evaluate_formula_text(const Workbook& workbook, std::string_view sheet_name, std::string_view formula);

// The conditional-format formula written for the rectangle's top-left cell, with its relative
// references moved by the given offsets, as a truth value: a number unless 0, a non-empty text,
// a boolean; empty, error and array values are false. Commas in calls separate arguments when
// the formula has no ";".
std::expected<bool, EvalError> evaluate_cf_formula(const Workbook& workbook, std::string_view formula,
                                                   std::string_view sheet_name, std::uint32_t row_offset,
                                                   std::uint32_t column_offset);

// Moves the relative parts of every cell reference and range corner of the tree; whole-column
// ranges and names stay. A reference pushed above row 1 or left of column A stops there.
void shift_references(Expr& tree, std::int32_t row_offset, std::int32_t column_offset);
void shift_cell_reference(CellRefToken& reference, std::int32_t row_offset, std::int32_t column_offset);

}  // namespace ondrel::sheets::formula
