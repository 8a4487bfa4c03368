#pragma once
// Before a save, the workbook from the front end gets back what its JSON form never carried (the
// package parts kept from the source, raw XML blocks, hidden names) and the rows of sheets never
// loaded, from the opening snapshot or from the source file read again. Sheets renamed, moved or
// deleted since the open are matched first, so every block follows its own sheet.
#include "core/result.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <filesystem>
#include <optional>

namespace ondrel::sheets {

// Picks the reference (the snapshot, or the source file when rows are needed that the snapshot
// lacks) and reconciles against it; a workbook with nothing to reconcile comes back unchanged.
Result<Workbook, SheetsError> reconcile_with_opening_snapshot(Workbook workbook, const Workbook* snapshot,
                                                              const std::optional<std::filesystem::path>& source_path);

// The reconciliation proper against a reference workbook, which is only read.
Result<Workbook, SheetsError> reconcile_with_reference(Workbook workbook, const Workbook& reference);

}  // namespace ondrel::sheets
