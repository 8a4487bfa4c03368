#pragma once
// The spreadsheet's crash-recovery copies: the workbook the front end holds, completed from the
// cache where the payload left parts out (names, column widths, every row but the edited ones of a
// sheet), turned into .xlsx bytes, or into a CSV copy of a sheet too long for .xlsx.
#include "sheets/api/save.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/workbook.hpp"
#include "src/commands/sheets/workbook_cache.hpp"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::app::sheets_cache {

struct AutosavePayload {
    std::optional<std::string> source_path;
    sheets::Workbook workbook;
    bool names_omitted = false;
    bool column_widths_omitted = false;
    std::vector<sheets::AbaParcial> patches;
};

// The completed workbook's autosave bytes; a refusal (BUG-394, BUG-462) changes nothing held.
std::expected<sheets::AutosaveXlsxResult, std::string> autosave_xlsx_payload(AutosavePayload payload,
                                                                             WorkbookCache& cache);

// The package bytes of a full workbook, reconciled with the cached copy of its source.
std::expected<std::string, std::string> serialize_autosave_bytes(sheets::Workbook workbook,
                                                                 const std::optional<std::string>& source_path,
                                                                 WorkbookCache& cache);

}  // namespace ondrel::app::sheets_cache
