#include "sheets/formula/dependency/recalc_after_edit.hpp"

#include "sheets/formula/dependency/formula_cells.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/incremental_recalc.hpp"
#include "sheets/formula/dependency/ordered_recalc.hpp"
#include "sheets/formula/dependency/signature.hpp"
#include "sheets/formula/dependency/volatile.hpp"
#include "sheets/formula/estruturadas.hpp"

#include <algorithm>

namespace ondrel::sheets::formula::dependency {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds since(Clock::time_point start) {
    const auto d = Clock::now() - start;
    return d.count() < 0 ? std::chrono::nanoseconds{0} : std::chrono::duration_cast<std::chrono::nanoseconds>(d);
}

const std::string& sheet_key(const Sheet& sheet) { return sheet.source_name ? *sheet.source_name : sheet.name; }

RecalcOutcome iterative_path(Workbook& workbook, const std::optional<std::vector<CellKey>>& edited) {
    const auto start = Clock::now();
    RecalcOutcome out;
    const auto& calc = workbook.calc;
    if (edited) {
        out.changed = recalc_edited_cells(workbook, *edited);
    } else {
        out.changed = recalc_dependents(workbook, list_formula_cells(workbook), {}, calc.iterate_count,
                                        calc.iterate_delta);
    }
    sort_keys(out.changed);
    if (!workbook.data_tables.empty()) {
        const std::vector<CellKey> seeds = edited ? *edited : list_formula_cells(workbook);
        const DependencyGraph graph = build_dependency_graph(workbook);
        const DependentsMap dependents = build_dependents_map(graph.precedents);
        DataTableScratch scratch;
        const std::vector<CellKey> tables = refresh_data_tables(workbook, seeds, graph, dependents, {}, scratch);
        if (!tables.empty()) {
            const auto more = recalc_dependents(workbook, tables, {}, calc.iterate_count, calc.iterate_delta);
            out.changed.insert(out.changed.end(), tables.begin(), tables.end());
            out.changed.insert(out.changed.end(), more.begin(), more.end());
            sort_unique_keys(out.changed);
        }
    }
    out.timings.evaluation_time = since(start);
    return out;
}

RecalcOutcome incremental_path(Workbook& workbook, const std::optional<std::vector<CellKey>>& edited,
                               DependencyGraphCache& cache, const RecalcOptions& options) {
    const auto start = Clock::now();
    RecalcOutcome out;
    RecalcTimings& t = out.timings;

    const bool reuse = options.workbook_path && cache.path && *options.workbook_path == *cache.path &&
                       !options.unchanged_sheets.empty();
    std::vector<SheetSignature> signatures;
    std::vector<std::uint64_t> hashes;
    signatures.reserve(workbook.sheets.size());
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        const std::string& key = sheet_key(sheet);
        std::optional<std::uint64_t> signature;
        if (reuse && i < cache.sheet_signatures.size() && !cache.sheet_signatures[i].stale &&
            cache.sheet_signatures[i].key == key &&
            std::find(options.unchanged_sheets.begin(), options.unchanged_sheets.end(), sheet.name) !=
                options.unchanged_sheets.end()) {
            signature = cache.sheet_signatures[i].signature;
        }
        if (!signature) signature = sheet_formula_signature(sheet.rows.get(), t.cells_scanned_signature);
        signatures.push_back(SheetSignature{key, *signature, false});
        hashes.push_back(*signature);
    }
    cache.sheet_signatures = std::move(signatures);

    const auto names_start = Clock::now();
    if (cache.names_list && cache.names_list == workbook.named_ranges) {
        t.names_reused = true;
    } else {
        hash::SipHasher13 names;
        hash_defined_names(*workbook.named_ranges, names);
        cache.names_hash = names.finish();
        cache.names_list = workbook.named_ranges;
    }
    t.names_signature_time = since(names_start);
    const std::uint64_t signature = combine_workbook_signature(workbook.sheets, hashes, cache.names_hash);
    cache.path = options.workbook_path;
    t.signature_time = since(start);

    if (!cache.graph_valid || signature != cache.signature) {
        // Until the rebuild is complete the cache describes no workbook.
        cache.graph_valid = false;
        auto step = Clock::now();
        std::vector<CellKey> volatile_cells = find_volatile_cells(workbook.sheets, t.cells_scanned_volatile);
        t.volatile_scan_time = since(step);
        step = Clock::now();
        cache.graph = build_dependency_graph(workbook);
        cache.dependents = build_dependents_map(cache.graph.precedents);
        cache.indirect_candidates = scan_indirect_literals(workbook.sheets);
        cache.volatile_cells = std::move(volatile_cells);
        cache.signature = signature;
        cache.taint_key = 0;
        cache.data_table_scratch = {};
        cache.graph_valid = true;
        t.graph_time = since(step);
    }

    std::vector<CellKey> seeds;
    std::vector<CellKey> forced;
    if (edited) {
        seeds = *edited;
        forced = *edited;
    } else {
        seeds = list_formula_cells(workbook);
    }
    if (seeds.empty() && cache.volatile_cells.empty()) return out;

    const auto evaluation_start = Clock::now();
    const std::uint64_t key = taint_key(workbook.sheets);
    if (key != cache.taint_key) {
        cache.unloaded_taint =
            taint_from_unloaded_sheets(workbook.sheets, cache.graph, cache.dependents, cache.indirect_candidates);
        cache.taint_key = key;
    }
    t.taint_time = since(evaluation_start);

    IncrementalResult r = recalc_incremental(workbook, seeds, forced, cache.graph, cache.dependents,
                                             cache.volatile_cells, cache.unloaded_taint);
    out.changed = std::move(r.changed);
    t.evaluated = r.evaluated;
    std::vector<std::uint64_t> touched = std::move(r.touched_sheets);

    if (!workbook.data_tables.empty()) {
        const std::vector<CellKey> tables = refresh_data_tables(workbook, seeds, cache.graph, cache.dependents,
                                                                cache.unloaded_taint, cache.data_table_scratch);
        if (!tables.empty()) {
            IncrementalResult r2 = recalc_incremental(workbook, tables, {}, cache.graph, cache.dependents, {},
                                                      cache.unloaded_taint);
            out.changed.insert(out.changed.end(), tables.begin(), tables.end());
            out.changed.insert(out.changed.end(), r2.changed.begin(), r2.changed.end());
            sort_unique_keys(out.changed);
            t.evaluated += r2.evaluated;
            touched.insert(touched.end(), r2.touched_sheets.begin(), r2.touched_sheets.end());
        }
    }
    sort_keys(out.changed);
    for (std::uint64_t s : touched) {
        if (s < cache.sheet_signatures.size()) cache.sheet_signatures[s].stale = true;
    }
    t.evaluation_time = since(evaluation_start);
    return out;
}

}  // namespace

RecalcOutcome recalc_after_edit(Workbook& workbook, const std::optional<std::vector<CellKey>>& edited,
                                DependencyGraphCache& cache, const RecalcOptions& options) {
    if (workbook.calc.iterate) return iterative_path(workbook, edited);
    try {
        return incremental_path(workbook, edited, cache, options);
    } catch (...) {
        cache.graph_valid = false;
        throw;
    }
}

std::chrono::nanoseconds sum_phase_durations(const RecalcTimings& t) {
    return t.volatile_scan_time + t.signature_time + t.graph_time + t.evaluation_time;
}

}  // namespace ondrel::sheets::formula::dependency
