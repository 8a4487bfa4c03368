#include "sheets/formula/dependency/full_recalc.hpp"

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
#include <exception>
#include <thread>

namespace ondrel::sheets::formula::dependency {
namespace {

constexpr std::size_t kCellsPerWorker = 256;

bool has_array_range(const Workbook& workbook, const SheetPositions& positions, const CellKey& key) {
    const auto pos = positions.find(key.sheet);
    if (pos == positions.end() || pos->second >= workbook.sheets.size()) return false;
    const Cell* cell = cell_at(workbook.sheets[pos->second], key.row, key.col);
    return cell != nullptr && cell->array_formula().has_value();
}

std::vector<std::pair<CellKey, EvalValue>> evaluate_in_parallel(const ChunkContext& context,
                                                                const std::vector<CellKey>& cells,
                                                                std::size_t limit) {
    const std::size_t workers = level_workers(cells.size(), limit);
    if (workers <= 1) return evaluate_chunk(context, cells);
    const std::size_t chunk = (cells.size() + workers - 1) / workers;
    std::vector<std::vector<std::pair<CellKey, EvalValue>>> outputs(workers);
    std::vector<std::exception_ptr> failures(workers);
    {
        std::vector<std::jthread> threads;
        for (std::size_t w = 0; w < workers; ++w) {
            const std::size_t begin = std::min(cells.size(), w * chunk);
            const std::size_t end = std::min(cells.size(), begin + chunk);
            threads.emplace_back([&, w, begin, end] {
                try {
                    outputs[w] = evaluate_chunk(context, std::span(cells).subspan(begin, end - begin));
                } catch (...) {
                    failures[w] = std::current_exception();
                }
            });
        }
    }
    for (const auto& f : failures) {
        if (f) std::rethrow_exception(f);
    }
    std::vector<std::pair<CellKey, EvalValue>> joined;
    for (auto& o : outputs) std::move(o.begin(), o.end(), std::back_inserter(joined));
    return joined;
}

}  // namespace

std::size_t level_workers(std::size_t n, std::size_t p) {
    if (n < kCellsPerWorker) return 1;
    return std::min(n / kCellsPerWorker, std::max<std::size_t>(p, 1));
}

std::vector<std::pair<CellKey, EvalValue>> evaluate_chunk(const ChunkContext& context, std::span<const CellKey> cells) {
    std::vector<std::pair<CellKey, EvalValue>> out;
    const KeySet empty;
    const KeySet& skip = context.taint != nullptr ? *context.taint : empty;
    for (const CellKey& key : cells) {
        const Expr* tree = context.graph != nullptr ? context.graph->tree(key) : nullptr;
        auto value = evaluate_formula_cell_skip_taint(*context.workbook, *context.positions, skip, key, tree);
        if (value) out.emplace_back(key, std::move(*value));
    }
    return out;
}

std::expected<void, EvalError> recalc_all(Workbook& workbook, std::optional<std::size_t> max_workers) {
    if (workbook.calc.iterate) {
        const std::vector<CellKey> cells = list_formula_cells(workbook);
        recalc_dependents(workbook, cells, {}, workbook.calc.iterate_count, workbook.calc.iterate_delta);
        return {};
    }
    const DependencyGraph graph = build_dependency_graph(workbook);
    KeySet taint;
    if (!std::all_of(workbook.sheets.begin(), workbook.sheets.end(), [](const Sheet& s) { return s.rows_loaded; })) {
        const DependentsMap dependents = build_dependents_map(graph.precedents);
        taint = compute_unloaded_taint(workbook.sheets, graph, dependents);
    }
    // One numbering of the graph serves the cycle search, the order and the levels.
    const NumberedGraph numbered = number_graph(graph.precedents);
    const std::vector<std::uint8_t> on_cycle = find_cycle_nodes(numbered);
    auto order = topological_nodes(numbered, on_cycle);
    if (!order) {
        KeySet cycles;
        for (std::size_t v = 0; v < on_cycle.size(); ++v) {
            if (on_cycle[v] != 0) cycles.insert(*numbered.keys[v]);
        }
        auto error = topological_order(graph.precedents, cycles);
        return std::unexpected(std::move(error.error()));
    }
    const SheetPositions positions = build_sheet_positions(workbook.sheets);

    KeySet cycles;
    for (std::size_t v = 0; v < on_cycle.size(); ++v) {
        if (on_cycle[v] == 0) continue;
        const CellKey& c = *numbered.keys[v];
        cycles.insert(c);
        if (taint.contains(c) || is_pseudo_node(c)) continue;
        const auto pos = positions.find(c.sheet);
        if (pos == positions.end()) continue;
        Sheet& sheet = workbook.sheets[pos->second];
        if (c.row >= sheet.rows.size() || c.col >= sheet.rows.get()[c.row].cells.size()) continue;
        sheet.rows.make_mut()[c.row].cells[c.col].value = CellValue::error("#CIRC!");
    }

    // A node's level is one above the highest level among what it reads; cycle cells and cells
    // without a formula have none.
    constexpr std::uint32_t kNoLevel = ~std::uint32_t{0};
    std::vector<std::uint32_t> level_of(numbered.keys.size(), kNoLevel);
    std::vector<std::vector<CellKey>> levels;
    for (std::uint32_t v : *order) {
        std::uint32_t level = 0;
        for (std::uint32_t e = numbered.first_read[v]; e < numbered.first_read[v + 1]; ++e) {
            const std::uint32_t p = level_of[numbered.reads[e]];
            if (p != kNoLevel) level = std::max(level, p + 1);
        }
        level_of[v] = level;
        if (levels.size() <= level) levels.resize(level + 1);
        const CellKey& key = *numbered.keys[v];
        if (!is_pseudo_node(key)) levels[level].push_back(key);
    }

    const std::size_t limit = max_workers ? std::max<std::size_t>(*max_workers, 1) : logical_processors();
    const ChunkContext context{&workbook, &positions, &taint, &graph};
    for (auto& level : levels) {
        sort_keys(level);
        std::vector<CellKey> plain;
        std::vector<CellKey> arrays;
        for (CellKey& c : level) {
            (has_array_range(workbook, positions, c) ? arrays : plain).push_back(std::move(c));
        }
        auto results = evaluate_in_parallel(context, plain, limit);
        for (auto& [key, value] : results) {
            if (value.is_array()) {
                arrays.push_back(key);
                continue;
            }
            write_back_result(workbook.sheets, positions, key, value);
        }
        sort_keys(arrays);
        for (const CellKey& key : arrays) {
            auto value = evaluate_formula_cell_skip_taint(workbook, positions, taint, key, graph.tree(key));
            if (value) write_back_result(workbook.sheets, positions, key, *value);
        }
    }

    std::vector<CellKey> readers;
    for (const auto& [key, tree] : graph.trees) {
        if (!cycles.contains(key) && reads_cells_at_run_time(*tree)) readers.push_back(key);
    }
    if (!readers.empty()) {
        std::vector<CellKey> changed;
        settle_run_time_references(workbook, graph, build_dependents_map(graph.precedents), readers, taint, changed);
    }
    return {};
}

}  // namespace ondrel::sheets::formula::dependency
