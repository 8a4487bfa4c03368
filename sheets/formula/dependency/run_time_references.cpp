#include "sheets/formula/dependency/run_time_references.hpp"

#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/order.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/dependency/write_back.hpp"

namespace ondrel::sheets::formula::dependency {

std::vector<CellKey> run_time_reference_cells(const DependencyGraph& graph, std::span<const CellKey> cells) {
    std::vector<CellKey> out;
    for (const CellKey& c : cells) {
        const Expr* tree = graph.tree(c);
        if (tree != nullptr && reads_cells_at_run_time(*tree)) out.push_back(c);
    }
    return out;
}

std::uint64_t settle_run_time_references(Workbook& workbook, const DependencyGraph& graph,
                                         const DependentsMap& dependents, std::span<const CellKey> readers,
                                         const KeySet& taint, std::vector<CellKey>& changed) {
    if (readers.empty()) return 0;
    const KeySet closure = dependents_closure(graph, dependents, readers);
    const GraphMap sub = restrict_graph(graph.precedents, closure);
    const KeySet cycles = find_cycle_cells(sub);
    auto order = topological_order(sub, cycles);
    if (!order) return 0;
    const SheetPositions positions = build_sheet_positions(workbook.sheets);
    std::uint64_t evaluated = 0;
    for (int pass = 0; pass < kMaxSettlePasses; ++pass) {
        bool moved = false;
        for (const CellKey& c : *order) {
            if (is_pseudo_node(c)) continue;
            // The ordered pass already recorded the cells that keep a stored value.
            auto value = evaluate_formula_cell_skip_taint(workbook, positions, taint, c, graph.tree(c));
            if (!value) continue;
            ++evaluated;
            auto written = write_back_result(workbook.sheets, positions, c, *value);
            moved = moved || !written.empty();
            changed.insert(changed.end(), written.begin(), written.end());
        }
        if (!moved) break;
    }
    return evaluated;
}

}  // namespace ondrel::sheets::formula::dependency
