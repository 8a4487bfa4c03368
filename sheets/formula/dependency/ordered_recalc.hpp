#pragma once
// Recalculation of the dependents of a set of cells, and of every volatile formula, on the calling
// thread, with reference cycles resolved by repeated passes (iterative calculation).
#include "sheets/formula/dependency/graph_types.hpp"
#include "sheets/formula/dependency/recalc_plan.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// The cells whose stored value or spill range changed, in CellKey order, each once. Passes over
// the cycle cells stop once the greatest numeric change is below |tolerance| or after
// `max_passes` passes (at least one pass always runs).
std::vector<CellKey> recalc_dependents(Workbook& workbook, std::span<const CellKey> seeds,
                                       std::span<const CellKey> forced, std::uint32_t max_passes, double tolerance);

// Evaluates and writes back the plan's cells in order (unforced); the changes are not reported.
void recalc_cell_list(const RecalcPlan& plan, Workbook& workbook);

// `first` followed by `second`.
std::vector<CellKey> concat_cell_keys(std::span<const CellKey> first, std::span<const CellKey> second);

}  // namespace ondrel::sheets::formula::dependency
