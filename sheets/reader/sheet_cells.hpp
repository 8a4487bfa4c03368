#pragma once
// The cell block of one worksheet, read in one pass: values of every kind (shared and inline
// strings, numbers, booleans, errors, ISO dates, formula results), numbers shown as dates by
// their cell format, formulas in their display form (shared formulas expanded from their anchor),
// array and data-table formulas, rich text runs, cell formats and merged ranges.
//
// Rows are never padded to the widest row: a row holds cells up to its own last cell. A
// worksheet whose cells would take more slots than kMaxCellSlots is refused before the rows are
// allocated, so a file naming a cell in the far corner on every row cannot exhaust the memory.
#include "core/result.hpp"
#include "sheets/model/cell.hpp"
#include "sheets/model/data_source.hpp"
#include "sheets/model/format.hpp"
#include "sheets/reader/rich_text.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::reader {

// About 4 GiB of cells.
inline constexpr std::uint64_t kMaxCellSlots = (std::uint64_t{4} << 30) / sizeof(Cell);

struct CellReadContext {
    const SharedStrings& strings;
    std::span<const FormatHandle> formats;  // shared format by style index; null for the default
    bool date1904 = false;
    std::uint64_t max_cell_slots = kMaxCellSlots;
};

struct SheetCells {
    std::vector<Row> rows;
    std::vector<MergeRange> merges;
    std::vector<DataTable> data_tables;  // `sheet` left empty for the caller
};

// The error is the reason the cell block is malformed, in Portuguese.
Result<SheetCells, std::string> read_sheet_cells(std::string_view sheet_xml, const CellReadContext& context);

// A serial date as "YYYY-MM-DDTHH:MM:SS" in the workbook's date system; none when the date
// falls outside years 0 to 9999.
std::optional<std::string> serial_to_datetime_text(double serial, bool date1904);

}  // namespace ondrel::sheets::reader
