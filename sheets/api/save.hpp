#pragma once
// Turning a workbook into an .xlsx-family file: the save (package written, document properties
// stamped, macro and template rules of the target extension applied, file put on disk atomically,
// fidelity report returned), the saves of a workbook coming back from the front end (formats
// resolved and preserved blocks reconciled first), and the autosave bytes, which fall back to a
// CSV copy of a sheet that an .xlsx sheet cannot hold.
#include "core/fidelity.hpp"
#include "core/result.hpp"
#include "sheets/api/open.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::sheets {

inline constexpr std::string_view kAuthorSettingKey = "core_properties_author_name";
inline constexpr std::string_view kTemplateWorkbookType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";

struct SavedWorkbook {
    std::vector<FidelityWarning> report;  // what the file lost, in the order recorded
    // The file as written, for a caller that keeps the opening snapshot of this path: after a
    // save over the source, the source is this file.
    std::optional<SourceIdentity> identity;
};

struct AutosaveXlsxResult {
    struct Xlsx {
        std::string bytes;
    };
    struct Csv {
        std::string sheet;
        std::string csv;
    };
    std::variant<Xlsx, Csv> v;
};

namespace api {

Result<SavedWorkbook, SheetsError> save_xlsx(const std::filesystem::path& path, const Workbook& workbook,
                                             storage::sqlite::Connection& db);
// The package bytes only: no properties, no macro or template rules, nothing on disk.
Result<std::string, SheetsError> serialize_xlsx_for_autosave(const Workbook& workbook);

}  // namespace api

Result<SavedWorkbook, SheetsError> save_xlsx_reconciled(const std::filesystem::path& path, const Workbook* snapshot,
                                                        const std::optional<std::filesystem::path>& source_path,
                                                        Workbook workbook, storage::sqlite::Connection& db);
Result<std::string, SheetsError> serialize_xlsx_for_autosave_reconciled(
    const Workbook* snapshot, const std::optional<std::filesystem::path>& source_path, Workbook workbook);
// A sheet above the row capacity (unless the workbook accepts the cut) autosaves as a CSV copy.
Result<AutosaveXlsxResult, SheetsError> autosave_with_csv_fallback(
    const Workbook* snapshot, const std::optional<std::filesystem::path>& source_path, Workbook workbook);

// Cells whose format is an index into `cell_formats` get the table's format (cells of one index
// share one record); shared row lists are copied before the change, so other holders keep theirs.
// The table is emptied. Returns how many cell formats were replaced.
Result<std::uint64_t, FormatTableMismatch> resolve_wire_cell_formats(Workbook& workbook);

}  // namespace ondrel::sheets
