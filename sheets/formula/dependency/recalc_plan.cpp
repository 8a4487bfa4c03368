#include "sheets/formula/dependency/recalc_plan.hpp"

#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/order.hpp"

#include <algorithm>
#include <deque>

namespace ondrel::sheets::formula::dependency {

RecalcPlan plan_partial_recalc(const std::vector<Sheet>& sheets, const DependencyGraph& graph,
                               const DependentsMap& dependents, std::span<const CellKey> inputs,
                               std::span<const CellKey> targets) {
    RecalcPlan plan;
    plan.sheet_positions = build_sheet_positions(sheets);
    const std::vector<CellKey> extended = add_whole_column_seeds(inputs, graph);
    const KeySet affected = dependents_closure(graph, dependents, extended);

    KeySet needed;
    std::deque<CellKey> queue(targets.begin(), targets.end());
    while (!queue.empty()) {
        CellKey cell = std::move(queue.front());
        queue.pop_front();
        if (needed.contains(cell)) continue;
        if (const PrecedentSet* set = graph.find(cell)) {
            for (const CellKey& p : *set) {
                if (!needed.contains(p)) queue.push_back(p);
            }
        }
        needed.insert(std::move(cell));
    }

    KeySet between;
    for (const CellKey& c : affected) {
        if (!needed.contains(c)) continue;
        // Inputs keep the values the caller puts in them, formulas or not.
        if (std::find(inputs.begin(), inputs.end(), c) != inputs.end()) continue;
        between.insert(c);
    }
    const GraphMap restricted = restrict_graph(graph.precedents, between);
    const KeySet cycles = find_cycle_cells(restricted);
    if (auto order = topological_order(restricted, cycles)) plan.order = std::move(*order);
    return plan;
}

RecalcPlan recalc_cells_with_fresh_graph(const Workbook& workbook, std::span<const CellKey> inputs,
                                         std::span<const CellKey> targets) {
    const DependencyGraph graph = build_dependency_graph(workbook);
    const DependentsMap dependents = build_dependents_map(graph.precedents);
    return plan_partial_recalc(workbook.sheets, graph, dependents, inputs, targets);
}

}  // namespace ondrel::sheets::formula::dependency
