#pragma once
// A sheet's auto filter through the library: its range and, when every column is a plain value
// list or at most two OR-joined plain conditions, its columns; and the rows the filter hides. The
// library does not hide rows by itself, so for the columns it was given the rows that do not match
// are hidden here; rows the file already listed as filtered are hidden as listed. The element of
// a filter the library cannot express is written after the save from the model.
#include "sheets/model/sheet.hpp"
#include "sheets/writer/library.hpp"

#include <expected>

namespace ondrel::sheets::writer {

// Every column can go to the library (an empty list can).
bool simple_auto_filter(const AutoFilter& filter);

// Whether one cell value passes one plain column: a value list, or conditions joined by OR.
bool plain_column_accepts(const FilterColumn& column, const CellValue& value);

std::expected<void, LibraryError> write_auto_filter(LibWorksheet& sheet, const Sheet& model);

}  // namespace ondrel::sheets::writer
