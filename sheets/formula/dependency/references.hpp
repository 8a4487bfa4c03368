#pragma once
// What one parsed formula reads: single cells, rectangles (small ones cell by cell, large ones as
// one range node), whole columns, spans of sheets and defined names followed into their
// definitions. The walk never evaluates: INDIRECT and OFFSET reach cells that only evaluation
// knows, and such formulas are handled as volatile instead.
#include "sheets/formula/dependency/graph_types.hpp"

#include <string_view>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// Appends every key the node reads (duplicates possible) to `target`. A reference to a sheet
// that does not exist, or that cannot be parsed, adds nothing; keys carry the stored sheet name.
void collect_references(const Expr& node, std::string_view current_sheet, const Workbook& workbook,
                        std::vector<CellKey>& target);

// CONSULTA or SQLQUERY, with or without a file prefix, in any letter case.
bool is_sqlquery_name(std::string_view name);

}  // namespace ondrel::sheets::formula::dependency
