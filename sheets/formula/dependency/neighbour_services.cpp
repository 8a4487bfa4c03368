#include "sheets/formula/dependency/neighbour_services.hpp"

namespace ondrel::sheets::formula::dependency {

std::vector<CellKey> refresh_data_tables(Workbook&, const std::vector<CellKey>&, const DependencyGraph&,
                                         const DependentsMap&, const KeySet&, DataTableScratch&) {
    return {};
}

std::vector<PivotCacheUpdate> rebuild_pivot_caches(const std::vector<Sheet>&, const std::vector<CellKey>&) {
    return {};
}

std::vector<std::pair<std::size_t, std::size_t>> refresh_chart_caches(Workbook&, const std::vector<CellKey>&) {
    return {};
}

}  // namespace ondrel::sheets::formula::dependency
