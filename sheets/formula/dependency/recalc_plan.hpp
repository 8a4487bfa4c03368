#pragma once
// The formulas between input cells and target cells, in evaluation order: what a what-if data
// table evaluates again after each value it substitutes.
#include "sheets/formula/dependency/graph_types.hpp"

#include <span>
#include <vector>

namespace ondrel::sheets::formula::dependency {

struct RecalcPlan {
    std::vector<CellKey> order;  // empty when there is nothing to do or no order exists
    SheetPositions sheet_positions;
};

RecalcPlan plan_partial_recalc(const std::vector<Sheet>& sheets, const DependencyGraph& graph,
                               const DependentsMap& dependents, std::span<const CellKey> inputs,
                               std::span<const CellKey> targets);

// The same with a graph built for the occasion.
RecalcPlan recalc_cells_with_fresh_graph(const Workbook& workbook, std::span<const CellKey> inputs,
                                         std::span<const CellKey> targets);

}  // namespace ondrel::sheets::formula::dependency
