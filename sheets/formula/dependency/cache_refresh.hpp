#pragma once
// After a recalculation, the cached copies of cell values that charts and pivot tables carry
// follow the cells that changed.
#include "sheets/formula/dependency/graph_types.hpp"

#include <cstddef>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// The edited cells (their duplicates kept) followed by the recalculated cells not yet listed.
std::vector<CellKey> merge_changed_cells(const std::vector<CellKey>& edited, const std::vector<CellKey>& recalculated);

// The (sheet, chart) positions whose caches were rewritten; pivot caches read from the file are
// rebuilt in place.
std::vector<std::pair<std::size_t, std::size_t>> refresh_after_recalc(Workbook& workbook,
                                                                      const std::vector<CellKey>& edited,
                                                                      const std::vector<CellKey>& recalculated);

}  // namespace ondrel::sheets::formula::dependency
