#include "sheets/formula/dependency/ordered_recalc.hpp"

#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/order.hpp"
#include "sheets/formula/dependency/unloaded_taint.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/dependency/write_back.hpp"

#include <cmath>

namespace ondrel::sheets::formula::dependency {

std::vector<CellKey> concat_cell_keys(std::span<const CellKey> first, std::span<const CellKey> second) {
    std::vector<CellKey> out(first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

std::vector<CellKey> recalc_dependents(Workbook& workbook, std::span<const CellKey> seeds,
                                       std::span<const CellKey> forced, std::uint32_t max_passes, double tolerance) {
    std::uint64_t scanned = 0;
    const std::vector<CellKey> volatile_cells = find_volatile_cells(workbook.sheets, scanned);
    if (seeds.empty() && volatile_cells.empty()) return {};

    const DependencyGraph graph = build_dependency_graph(workbook);
    const DependentsMap dependents = build_dependents_map(graph.precedents);
    const std::vector<CellKey> start = concat_cell_keys(seeds, volatile_cells);
    const KeySet affected = dependents_closure(graph, dependents, start);
    if (affected.empty()) return {};

    const GraphMap sub = restrict_graph(graph.precedents, affected);
    const KeySet cycles = find_cycle_cells(sub);
    std::vector<CellKey> order;
    if (auto o = topological_order(sub, cycles)) order = std::move(*o);
    const SheetPositions positions = build_sheet_positions(workbook.sheets);
    const KeySet taint = compute_unloaded_taint(workbook.sheets, graph, dependents);

    std::vector<CellKey> cycle_list;
    for (const CellKey& c : cycles) {
        if (!taint.contains(c)) cycle_list.push_back(c);
    }
    sort_keys(cycle_list);
    std::vector<CellValue> saved;
    saved.reserve(cycle_list.size());
    for (const CellKey& c : cycle_list) saved.push_back(stored_cell_value(workbook.sheets, positions, c));
    for (const CellKey& c : cycle_list) set_cell_value(workbook.sheets, positions, c, CellValue::number(0));
    const KeySet forced_set(forced.begin(), forced.end());

    for (std::uint32_t pass = 0;;) {
        double max_change = 0;
        for (const CellKey& c : cycle_list) {
            const CellValue previous = stored_cell_value(workbook.sheets, positions, c);
            auto value = evaluate_formula_cell(workbook, positions, c, forced_set.contains(c), graph.tree(c));
            if (!value) continue;
            CellValue next = value_to_cell_value(std::move(*value));
            if (previous.is_number() && next.is_number()) {
                const double change = std::fabs(previous.as_number() - next.as_number());
                if (!std::isnan(change)) max_change = std::max(max_change, change);
            }
            set_cell_value(workbook.sheets, positions, c, std::move(next));
        }
        if (std::fabs(tolerance) > max_change) break;
        ++pass;
        if (pass >= max_passes) break;
    }

    std::vector<CellKey> changed;
    for (const CellKey& k : order) {
        if (taint.contains(k)) continue;
        auto value = evaluate_formula_cell(workbook, positions, k, forced_set.contains(k), graph.tree(k));
        if (!value) continue;
        auto written = write_back_result(workbook.sheets, positions, k, *value);
        changed.insert(changed.end(), written.begin(), written.end());
    }
    for (std::size_t i = 0; i < cycle_list.size(); ++i) {
        if (cell_values_differ(stored_cell_value(workbook.sheets, positions, cycle_list[i]), saved[i])) {
            changed.push_back(cycle_list[i]);
        }
    }
    sort_unique_keys(changed);
    return changed;
}

void recalc_cell_list(const RecalcPlan& plan, Workbook& workbook) {
    for (const CellKey& k : plan.order) {
        auto value = evaluate_formula_cell(workbook, plan.sheet_positions, k, false);
        if (value) write_back_result(workbook.sheets, plan.sheet_positions, k, *value);
    }
}

}  // namespace ondrel::sheets::formula::dependency
