#pragma once
// Recalculation of what an edit can have changed: the dependents of the changed cells, in
// dependency order on the calling thread, with further waves for the cells a spill wrote outside
// the first closure (eight waves at most).
#include "sheets/formula/dependency/graph_types.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace ondrel::sheets::formula::dependency {

inline constexpr int kMaxWaves = 8;

struct IncrementalResult {
    std::vector<CellKey> changed;  // in the order the changes were made; a cell may repeat
    std::uint64_t evaluated = 0;
    std::vector<std::uint64_t> touched_sheets;  // sheets where an array range moved
};

// When the wave limit stops the walk before the dependents of spilled cells were recomputed,
// those dependents are recorded as stale on the calling thread.
IncrementalResult recalc_incremental(Workbook& workbook, std::span<const CellKey> seeds,
                                     std::span<const CellKey> forced, const DependencyGraph& graph,
                                     const DependentsMap& dependents, std::span<const CellKey> volatile_cells,
                                     const KeySet& taint);

// The cells, forced, and their dependents, with a graph built for the call.
std::vector<CellKey> recalc_edited_cells(Workbook& workbook, std::span<const CellKey> cells);

// The cells alone, forced; sorted, duplicates removed.
std::vector<CellKey> evaluate_edited_cells(Workbook& workbook, std::span<const CellKey> cells);

}  // namespace ondrel::sheets::formula::dependency
