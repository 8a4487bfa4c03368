#pragma once
// The recalculation behind an edit: the graph of the open workbook is kept between edits and
// rebuilt only when the workbook's formula structure changed (its signature moved); each call
// recomputes exactly the dependents of the edited cells and the volatile formulas.
#include "core/sync.hpp"
#include "sheets/formula/dependency/neighbour_services.hpp"
#include "sheets/formula/dependency/unloaded_taint.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets::formula::dependency {

struct RecalcOptions {
    std::vector<std::string> unchanged_sheets;  // sheets the caller states were not changed
    std::optional<std::string> workbook_path;
};

struct RecalcTimings {
    std::chrono::nanoseconds volatile_scan_time{0};
    std::chrono::nanoseconds signature_time{0};
    std::chrono::nanoseconds graph_time{0};
    std::chrono::nanoseconds evaluation_time{0};
    std::chrono::nanoseconds names_signature_time{0};
    std::chrono::nanoseconds taint_time{0};
    std::uint64_t cells_scanned_signature = 0;
    std::uint64_t cells_scanned_volatile = 0;
    std::uint64_t evaluated = 0;
    bool names_reused = false;
};

struct RecalcOutcome {
    std::vector<CellKey> changed;  // CellKey order
    RecalcTimings timings;
};

struct SheetSignature {
    std::string key;  // source name when the sheet has one, else its name
    std::uint64_t signature = 0;
    bool stale = false;  // a recalculation moved an array range on the sheet since
};

struct DependencyGraphCache {
    std::vector<CellKey> volatile_cells;
    std::vector<IndirectCell> indirect_candidates;
    std::vector<SheetSignature> sheet_signatures;
    DataTableScratch data_table_scratch;
    std::optional<std::string> path;
    DependencyGraph graph;
    DependentsMap dependents;
    KeySet unloaded_taint;
    std::uint64_t signature = 0;
    std::uint64_t taint_key = 0;  // 0: not computed
    NamedRangeList names_list;
    std::uint64_t names_hash = 0;
    bool graph_valid = false;
};

// Application state: one workbook's cache, one recalculation at a time.
using SharedDependencyGraphCache = Mutex<DependencyGraphCache>;

// `edited` absent: every formula cell is a seed, none forced. Present (even empty): the edited
// cells are seeds and forced. An exception leaves the cache with `graph_valid` false.
RecalcOutcome recalc_after_edit(Workbook& workbook, const std::optional<std::vector<CellKey>>& edited,
                                DependencyGraphCache& cache, const RecalcOptions& options);

std::chrono::nanoseconds sum_phase_durations(const RecalcTimings& timings);

}  // namespace ondrel::sheets::formula::dependency
