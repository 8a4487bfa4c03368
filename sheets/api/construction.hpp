#pragma once
// Constructors of the workbook model that the spreadsheet component hands out: the new in-memory
// workbook, empty sheets for the importers, and a few small values the readers need.
#include "sheets/model/workbook.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets {

// Every list and map empty, a new shared empty name list, `calc` at its defaults.
Workbook default_workbook();

// A sheet with nothing in it yet: fresh unshared rows, every list and map empty, every optional
// member absent, visible, and `rows_loaded` true (nothing is left to load, so it can be saved).
// The name is stored as given: no trimming, no validation, no uniqueness check.
Sheet new_sheet(std::string_view name);
Sheet new_sheet_owned(std::string name);

// A row of one cell per value, in order, each holding a copy of the value and nothing else.
Row row_from_values(std::span<const CellValue> values);

// Appends the sheet at the end of the workbook's sheets.
Workbook workbook_with_sheet(Workbook workbook, Sheet sheet);

// The `calcMode` attribute: trimmed (Unicode white space), compared ASCII-case-insensitively with
// "auto", "autoNoTable" and "manual"; anything else gives none.
std::optional<CalcMode> parse_calc_mode(std::string_view text);

// The value query results show for a BLOB: the text "[blob]".
CellValue blob_cell_value();

// At most 15 significant decimal digits: the shortest round-trip mantissa is cut (never rounded)
// to 15 digits. Zero, infinities and NaN come back unchanged.
double limit_to_15_digits(double x);
inline double truncate_to_15_significant_digits(double x) { return limit_to_15_digits(x); }

namespace api {

// The workbook behind the `new_workbook` command: the default workbook with one sheet "Plan1".
Workbook new_workbook();
// The same workbook, without the log event.
Workbook empty_workbook();

}  // namespace api

}  // namespace ondrel::sheets
