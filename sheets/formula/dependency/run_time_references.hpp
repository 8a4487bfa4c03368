#pragma once
// Formulas that reach cells through INDIRECT or OFFSET read cells the graph does not know, so the
// order puts them wherever their visible precedents allow, possibly before the cells they read at
// run time are computed. After an ordered pass, these formulas and everything that reads them are
// evaluated again, in order, until a pass changes nothing (a bounded number of passes): each pass
// settles one more level of such indirection.
#include "sheets/formula/dependency/graph_types.hpp"

#include <span>
#include <vector>

namespace ondrel::sheets::formula::dependency {

inline constexpr int kMaxSettlePasses = 8;

// The formula cells among `cells` that read cells at run time.
std::vector<CellKey> run_time_reference_cells(const DependencyGraph& graph, std::span<const CellKey> cells);

// Appends the changes to `changed`; returns the number of cells that gave a value.
std::uint64_t settle_run_time_references(Workbook& workbook, const DependencyGraph& graph,
                                         const DependentsMap& dependents, std::span<const CellKey> readers,
                                         const KeySet& taint, std::vector<CellKey>& changed);

}  // namespace ondrel::sheets::formula::dependency
