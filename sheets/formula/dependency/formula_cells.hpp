#pragma once
// The formula cells of a workbook, and the graph turned around: which formulas read a cell.
#include "sheets/formula/dependency/graph_types.hpp"

#include <vector>

namespace ondrel::sheets::formula::dependency {

// Every cell with a formula text (even empty), in sheet, row, column order.
std::vector<CellKey> list_formula_cells(const Workbook& workbook);

DependentsMap build_dependents_map(const GraphMap& precedents);

}  // namespace ondrel::sheets::formula::dependency
