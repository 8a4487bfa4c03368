#pragma once
// One cell of the model written into a worksheet: a formatted blank inside a merge, a formula
// (normal or array), the value of a query cell, a link, a rich string or a plain value.
#include "sheets/model/cell.hpp"
#include "sheets/writer/cell_format_conversion.hpp"
#include "sheets/writer/library.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace ondrel::sheets::writer {

// The text of a value where the file needs one: a formula's cached result, a link's display text.
std::string cell_value_text(const CellValue& value);

LibFormat apply_run_font(LibFormat format, const TextRun& run);

struct CellTarget {
    std::uint32_t row = 0;
    std::uint32_t col = 0;  // the position in the model's row; the library gets min(col, 65535)
};

struct CellWriteContext {
    LibWorkbook& book;
    LibWorksheet sheet;
    std::span<const MergeRange> merges;
    WriterFormatCache& cache;
    bool date1904 = false;
};

std::expected<void, LibraryError> write_cell(CellWriteContext& ctx, CellTarget at, const Cell& cell);

std::expected<void, LibraryError> write_cell_value(CellWriteContext& ctx, std::uint32_t row, std::uint16_t col,
                                                   const Cell& cell, std::optional<FormatId> format);

}  // namespace ondrel::sheets::writer
