#pragma once
// Sheet structures and memory estimates for the workbook cache.
#include "sheets/model/workbook.hpp"

#include <cstdint>

namespace ondrel::sheets {

// A deep copy of everything but the rows: the copy gets a new empty row list and `rows_loaded`
// false. Sent beside the first window of a sheet so the front end learns its structure.
Sheet clone_sheet(const Sheet& sheet);
// The workbook as opened, kept beside it for the save path: a copy in which every sheet has a
// new empty row list and `rows_loaded` false, every other part kept.
Workbook opening_snapshot(const Workbook& workbook);

// Bytes reserved by a sheet's own storage (not its record), counted from stored capacities in
// one pass without allocating. A format shared by many cells counts its texts for each cell.
std::uint64_t estimated_sheet_bytes(const Sheet& sheet);
// The workbook record, its names, preserved package data, scenarios, protection and sheets.
std::uint64_t estimated_workbook_bytes(const Workbook& workbook);

}  // namespace ondrel::sheets
