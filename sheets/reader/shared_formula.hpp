#pragma once
// Shared formulas: a worksheet writes the formula text once, in the anchor cell of a block, and
// the other cells of the block only name the block. Each such cell's formula is the anchor's with
// its relative references moved by the cell's distance from the anchor.
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrel::sheets::reader {

// The file-form formula text with every relative row and column of its A1 references moved;
// texts between quotes, quoted sheet names, bracketed parts, names and function names stay.
std::string shift_formula_text(std::string_view formula, std::int32_t row_offset, std::int32_t column_offset);

}  // namespace ondrel::sheets::reader
