#pragma once
// The new value of one formula cell from the formula it stores. No result means the stored value
// stands: a formula that cannot be computed here keeps showing the value last stored for it, and
// an unforced one that shows such a value is recorded on the calling thread's stale list.
#include "sheets/formula/dependency/graph_types.hpp"

#include <optional>

namespace ondrel::sheets::formula::dependency {

// `tree`, when given, is the formula already parsed for this cell (from the graph build).
std::optional<EvalValue> evaluate_formula_cell(const Workbook& workbook, const SheetPositions& positions,
                                               const CellKey& key, bool force, const Expr* tree = nullptr);

// The full recalculation's twin: no result for a key of `skip`, never forced, never recorded.
std::optional<EvalValue> evaluate_formula_cell_skip_taint(const Workbook& workbook, const SheetPositions& positions,
                                                          const KeySet& skip, const CellKey& key,
                                                          const Expr* tree = nullptr);

// The stored value at the key; Empty where there is no such sheet, row or cell.
CellValue stored_cell_value(const std::vector<Sheet>& sheets, const SheetPositions& positions, const CellKey& key);

bool uses_unsupported_function(const Expr& tree);
bool uses_cached_only_function(const Expr& tree);
// A reference into another workbook whose cached sheet the workbook does not hold.
bool refers_to_missing_external(const Expr& tree, const Workbook& workbook);

// The calling thread's stale cells: cells that show a stored value not computed again.
void record_stale_cell(const CellKey& key);
// The list so far, leaving it empty.
std::vector<CellKey> take_stale_cells();

}  // namespace ondrel::sheets::formula::dependency
