#include "sheets/formula/dependency/incremental_recalc.hpp"

#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/order.hpp"
#include "sheets/formula/dependency/ordered_recalc.hpp"
#include "sheets/formula/dependency/run_time_references.hpp"
#include "sheets/formula/dependency/unloaded_taint.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/dependency/write_back.hpp"

#include <algorithm>

namespace ondrel::sheets::formula::dependency {
namespace {

std::optional<std::string> array_range_text(const Workbook& workbook, std::size_t sheet, const CellKey& key) {
    const Cell* cell = cell_at(workbook.sheets[sheet], key.row, key.col);
    if (cell == nullptr || !cell->array_formula()) return std::nullopt;
    return cell->array_formula()->range;
}

}  // namespace

IncrementalResult recalc_incremental(Workbook& workbook, std::span<const CellKey> seeds,
                                     std::span<const CellKey> forced, const DependencyGraph& graph,
                                     const DependentsMap& dependents, std::span<const CellKey> volatile_cells,
                                     const KeySet& taint) {
    IncrementalResult result;
    const std::vector<CellKey> start =
        add_whole_column_seeds(concat_cell_keys(seeds, volatile_cells), graph);
    KeySet closure = dependents_closure(graph, dependents, start);
    if (closure.empty()) return result;

    const SheetPositions positions = build_sheet_positions(workbook.sheets);
    const KeySet forced_set(forced.begin(), forced.end());
    KeySet extra_seeds;
    std::vector<CellKey> new_seeds;
    for (int wave = 0; wave < kMaxWaves; ++wave) {
        const std::size_t first_change = result.changed.size();
        const GraphMap sub = restrict_graph(graph.precedents, closure);
        const KeySet cycles = find_cycle_cells(sub);
        std::vector<CellKey> order;
        if (auto o = topological_order(sub, cycles)) order = std::move(*o);

        for (const CellKey& c : cycles) {
            if (taint.contains(c)) continue;
            // A range node on a cycle stands for cells, not for a cell of its own.
            if (is_range_node(c)) continue;
            if (set_cell_value(workbook.sheets, positions, c, CellValue::error("#CIRC!"))) result.changed.push_back(c);
            ++result.evaluated;
        }
        for (const CellKey& c : order) {
            if (taint.contains(c)) continue;
            const auto pos = positions.find(c.sheet);
            const bool found = pos != positions.end() && pos->second < workbook.sheets.size();
            const std::optional<std::string> before = found ? array_range_text(workbook, pos->second, c) : std::nullopt;
            auto value = evaluate_formula_cell(workbook, positions, c, forced_set.contains(c), graph.tree(c));
            if (!value) continue;
            auto written = write_back_result(workbook.sheets, positions, c, *value);
            result.changed.insert(result.changed.end(), written.begin(), written.end());
            if (found && before != array_range_text(workbook, pos->second, c) &&
                std::find(result.touched_sheets.begin(), result.touched_sheets.end(), pos->second) ==
                    result.touched_sheets.end()) {
                result.touched_sheets.push_back(pos->second);
            }
            ++result.evaluated;
        }

        new_seeds.clear();
        for (std::size_t i = first_change; i < result.changed.size(); ++i) {
            const CellKey& d = result.changed[i];
            if (closure.contains(d)) continue;
            if (extra_seeds.insert(d).second) new_seeds.push_back(d);
        }
        if (new_seeds.empty() || (closure = dependents_closure(graph, dependents, new_seeds)).empty()) {
            const std::vector<CellKey> readers = run_time_reference_cells(graph, volatile_cells);
            result.evaluated += settle_run_time_references(workbook, graph, dependents, readers, taint, result.changed);
            return result;
        }
    }
    // The wave limit stopped the walk: these formulas show values computed before the spills
    // they read, so they are reported as not current.
    for (const CellKey& c : closure) {
        if (!is_pseudo_node(c) && !taint.contains(c)) record_stale_cell(c);
    }
    return result;
}

std::vector<CellKey> recalc_edited_cells(Workbook& workbook, std::span<const CellKey> cells) {
    if (workbook.calc.iterate) {
        return recalc_dependents(workbook, cells, cells, workbook.calc.iterate_count, workbook.calc.iterate_delta);
    }
    std::uint64_t scanned = 0;
    const std::vector<CellKey> volatile_cells = find_volatile_cells(workbook.sheets, scanned);
    if (cells.empty() && volatile_cells.empty()) return {};
    const DependencyGraph graph = build_dependency_graph(workbook);
    const DependentsMap dependents = build_dependents_map(graph.precedents);
    const KeySet taint = compute_unloaded_taint(workbook.sheets, graph, dependents);
    return recalc_incremental(workbook, cells, cells, graph, dependents, volatile_cells, taint).changed;
}

std::vector<CellKey> evaluate_edited_cells(Workbook& workbook, std::span<const CellKey> cells) {
    const SheetPositions positions = build_sheet_positions(workbook.sheets);
    std::vector<CellKey> changed;
    for (const CellKey& c : cells) {
        const auto pos = positions.find(c.sheet);
        if (pos == positions.end() || !workbook.sheets[pos->second].rows_loaded) continue;
        auto value = evaluate_formula_cell(workbook, positions, c, true);
        if (!value) continue;
        auto written = write_back_result(workbook.sheets, positions, c, *value);
        changed.insert(changed.end(), written.begin(), written.end());
    }
    sort_unique_keys(changed);
    return changed;
}

}  // namespace ondrel::sheets::formula::dependency
