#pragma once
// One sheet of the model written as one worksheet: name, column and row layout and formats,
// merges, view settings, then the cells. A bad item is logged and skipped; only a failed cell
// write ends the sheet (and the save).
#include "sheets/model/sheet.hpp"
#include "sheets/writer/library.hpp"

#include <expected>

namespace ondrel::sheets::writer {

std::expected<void, LibraryError> write_sheet(LibWorkbook& book, const Sheet& sheet, bool date1904);

}  // namespace ondrel::sheets::writer
