#pragma once
// Stores the value computed for a formula cell and reports which cells changed. An array value
// spills from its anchor over a rectangle, emptying the cells of the anchor's previous spill
// first; a spill that would cover other content is refused and the anchor shows "#SPILL!".
#include "sheets/formula/dependency/graph_types.hpp"

#include <vector>

namespace ondrel::sheets::formula::dependency {

// The changed cells in the order the changes were made; a cell may appear twice (emptied, then
// filled again by the same spill). Only cells of the key's sheet are written.
std::vector<CellKey> write_back_result(std::vector<Sheet>& sheets, const SheetPositions& positions, const CellKey& key,
                                       const EvalValue& value);

// Replaces the value of an existing cell; true when it differs from the previous one. Creates no
// rows or cells.
bool set_cell_value(std::vector<Sheet>& sheets, const SheetPositions& positions, const CellKey& key, CellValue value);

// Numbers by bit pattern with one NaN (0 and -0 differ), texts by bytes, kinds apart.
bool cell_values_differ(const CellValue& a, const CellValue& b);

void mark_spill_blocked(std::vector<Sheet>& sheets, const SheetPositions& positions, std::size_t sheet,
                        const CellKey& anchor, std::vector<CellKey>& changed);

}  // namespace ondrel::sheets::formula::dependency
