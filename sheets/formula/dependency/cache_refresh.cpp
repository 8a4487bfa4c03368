#include "sheets/formula/dependency/cache_refresh.hpp"

#include "sheets/formula/dependency/neighbour_services.hpp"

#include <algorithm>
#include <stdexcept>

namespace ondrel::sheets::formula::dependency {
namespace {

bool holds_file_cache(const PivotTable& pivot) {
    return pivot.raw_parts.has_value() && !pivot.raw_parts->cache_definition_xml.empty();
}

}  // namespace

std::vector<CellKey> merge_changed_cells(const std::vector<CellKey>& edited, const std::vector<CellKey>& recalculated) {
    std::vector<CellKey> out = edited;
    // A hashed set instead of comparing with every earlier cell: a recalculation may change
    // hundreds of thousands of cells.
    KeySet seen(edited.begin(), edited.end());
    for (const CellKey& k : recalculated) {
        if (seen.insert(k).second) out.push_back(k);
    }
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> refresh_after_recalc(Workbook& workbook,
                                                                      const std::vector<CellKey>& edited,
                                                                      const std::vector<CellKey>& recalculated) {
    const bool charts = std::any_of(workbook.sheets.begin(), workbook.sheets.end(),
                                    [](const Sheet& s) { return !s.charts.empty(); });
    const bool pivots = std::any_of(workbook.sheets.begin(), workbook.sheets.end(), [](const Sheet& s) {
        return std::any_of(s.pivot_tables.begin(), s.pivot_tables.end(),
                           [](const PivotTable& p) { return !p.created_in_app && holds_file_cache(p); });
    });
    if (!charts && !pivots) return {};
    const std::vector<CellKey> changed = merge_changed_cells(edited, recalculated);
    if (changed.empty()) return {};
    std::vector<std::pair<std::size_t, std::size_t>> result;
    if (charts) result = refresh_chart_caches(workbook, changed);
    if (pivots) {
        for (PivotCacheUpdate& u : rebuild_pivot_caches(workbook.sheets, changed)) {
            if (u.sheet >= workbook.sheets.size() || u.pivot >= workbook.sheets[u.sheet].pivot_tables.size()) {
                throw std::logic_error("rebuild_pivot_caches: posicao de tabela dinamica inexistente");
            }
            PivotTable& pivot = workbook.sheets[u.sheet].pivot_tables[u.pivot];
            if (!holds_file_cache(pivot)) continue;
            pivot.raw_parts->cache_definition_xml = std::move(u.cache_definition_xml);
            pivot.raw_parts->records_xml = std::move(u.records_xml);
            if (u.cache_rels_xml) pivot.raw_parts->cache_rels_xml = std::move(*u.cache_rels_xml);
        }
    }
    return result;
}

}  // namespace ondrel::sheets::formula::dependency
