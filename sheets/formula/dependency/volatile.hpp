#pragma once
// Formulas whose result can change while nothing they visibly read changes: the clock, chance,
// cells reached at run time (INDIRECT, OFFSET), the outside world (INFO, CELL) and queries whose
// sheets the graph cannot see. The recalculation evaluates them on every pass.
#include "sheets/formula/dependency/graph_types.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// Names that send a formula to the full check when followed by "(".
inline constexpr std::array<std::string_view, 19> kVolatileNameHints{
    "RAND", "RANDBETWEEN", "RANDARRAY", "NOW",       "TODAY",          "OFFSET",   "INDIRECT",
    "INFO", "CELL",        "AGORA",     "HOJE",      "DESLOC",         "ALEATORIO", "ALEATORIOENTRE",
    "INDIRETO", "INFORM",  "CEL",       "CONSULTA",  "SQLQUERY"};

bool is_volatile_node(const Expr& node);
// Whether the formula calls INDIRECT or OFFSET: it reads cells that only evaluation can name, so
// the graph cannot order it after them.
bool reads_cells_at_run_time(const Expr& node);
// False for a text that does not tokenize or parse.
bool formula_is_volatile(std::string_view formula);
// The volatile formula cells in sheet, row, column order; adds the number of cells looked at.
std::vector<CellKey> find_volatile_cells(const std::vector<Sheet>& sheets, std::uint64_t& scanned);

}  // namespace ondrel::sheets::formula::dependency
