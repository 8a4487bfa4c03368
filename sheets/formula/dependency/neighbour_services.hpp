#pragma once
// Services of the data-table, pivot and chart code that the recalculation calls after an edit.
// Until their owners land, each does nothing and reports no cell, pivot or chart as rewritten.
#include "sheets/formula/dependency/graph_types.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// What the data-table refresh keeps between edits of one workbook.
struct DataTableScratch {};

// Recomputes the workbook's what-if data tables; the cells it wrote.
std::vector<CellKey> refresh_data_tables(Workbook& workbook, const std::vector<CellKey>& seeds,
                                         const DependencyGraph& graph, const DependentsMap& dependents,
                                         const KeySet& taint, DataTableScratch& scratch);

struct PivotCacheUpdate {
    std::size_t sheet = 0;
    std::size_t pivot = 0;
    std::vector<std::uint8_t> cache_definition_xml;
    std::vector<std::uint8_t> records_xml;
    std::optional<std::vector<std::uint8_t>> cache_rels_xml;
};

// Rebuilt caches of the pivot tables read from the file that the changed cells feed.
std::vector<PivotCacheUpdate> rebuild_pivot_caches(const std::vector<Sheet>& sheets,
                                                   const std::vector<CellKey>& changed);

// Refreshes the cached series of the charts the changed cells feed; (sheet, chart) rewritten.
std::vector<std::pair<std::size_t, std::size_t>> refresh_chart_caches(Workbook& workbook,
                                                                      const std::vector<CellKey>& changed);

}  // namespace ondrel::sheets::formula::dependency
