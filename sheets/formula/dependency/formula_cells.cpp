#include "sheets/formula/dependency/formula_cells.hpp"

namespace ondrel::sheets::formula::dependency {

std::vector<CellKey> list_formula_cells(const Workbook& workbook) {
    std::vector<CellKey> out;
    for (const Sheet& sheet : workbook.sheets) {
        const auto& rows = sheet.rows.get();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (cells[c].formula) out.push_back(CellKey{sheet.name, r, c});
            }
        }
    }
    return out;
}

DependentsMap build_dependents_map(const GraphMap& precedents) {
    DependentsMap map;
    map.reserve(precedents.size());
    // Each precedent set holds a member once, so a formula lands once in each list.
    for (const auto& [formula, set] : precedents) {
        for (const CellKey& p : set) map[p].push_back(formula);
    }
    return map;
}

}  // namespace ondrel::sheets::formula::dependency
