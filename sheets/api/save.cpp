#include "sheets/api/save.hpp"

#include "core/fs/atomic_write.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "ooxml/app_properties.hpp"
#include "ooxml/core_properties.hpp"
#include "sheets/api/reconcile.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/vba.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/workbook_writer.hpp"
#include "storage/recent_documents.hpp"
#include "storage/settings.hpp"

#include <algorithm>
#include <array>

namespace ondrel::sheets {

namespace {

constexpr std::string_view kSaveTarget = "ondrel_sheets::api";

std::unexpected<SheetsError> write_failure(XlsxWriteError error) {
    return std::unexpected(SheetsError{SheetsError::Write{std::move(error)}});
}

std::unexpected<SheetsError> post_process_failure(PostProcessError error) {
    return write_failure(XlsxWriteError{XlsxWriteError::PostProcess{std::move(error)}});
}

std::unexpected<SheetsError> invalid(std::string message) {
    return std::unexpected(SheetsError{SheetsError::InvalidArgument{std::move(message)}});
}

bool extension_is(const std::filesystem::path& path, std::string_view extension) {
    const std::string written = path.extension().string();
    return written.size() == extension.size() + 1 && detail::ascii_iequals(std::string_view(written).substr(1), extension);
}

std::optional<std::string> author_name(storage::sqlite::Connection& db) {
    auto setting = storage::get_app_setting(db, kAuthorSettingKey);
    if (!setting) {
        log::warn(kSaveTarget, "falha ao ler setting de autor — usando None",
                  {{"error", setting.error().message()}, {"setting", kAuthorSettingKey}});
        return std::nullopt;
    }
    if (!*setting) return std::nullopt;
    const std::string_view trimmed = text::trim(**setting);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// A template declares its workbook part with the template content type.
Result<std::string, SheetsError> as_template(std::string bytes) {
    auto entries = writer::PackageEntries::read(std::move(bytes));
    if (!entries) return post_process_failure(std::move(entries.error()));
    if (!entries->contains("[Content_Types].xml")) return invalid("pacote sem [Content_Types].xml");
    auto replaced = replace_in_content_types(*entries, kPlainWorkbookType, kTemplateWorkbookType);
    if (!replaced) return post_process_failure(std::move(replaced.error()));
    if (!*replaced) {
        return invalid("[Content_Types].xml sem a part principal de planilha — não há o que declarar como modelo");
    }
    auto written = entries->write();
    if (!written) return post_process_failure(std::move(written.error()));
    return std::move(*written);
}

// Core and app properties stamped on the package, each failure logged and the save going on
// without that stamp.
std::string with_properties_stamped(std::string bytes, const std::optional<std::string>& author) {
    if (auto stamped = ooxml::update_core_properties(bytes, author)) {
        bytes = std::move(*stamped);
    } else {
        log::warn(kSaveTarget, "falha ao atualizar docProps/core.xml — salvando sem update de metadata",
                  {{"error", stamped.error().message()}});
    }
    if (auto stamped = ooxml::write_app_properties(bytes, ooxml::AppProperties{})) {
        bytes = std::move(*stamped);
    } else {
        log::warn(kSaveTarget, "falha ao atualizar docProps/app.xml — salvando sem update de app properties",
                  {{"error", stamped.error().message()}});
    }
    return bytes;
}

Result<Workbook, SheetsError> resolved_and_reconciled(const Workbook* snapshot,
                                                      const std::optional<std::filesystem::path>& source_path,
                                                      Workbook workbook) {
    if (auto resolved = resolve_wire_cell_formats(workbook); !resolved) {
        return std::unexpected(SheetsError{SheetsError::FormatTable{resolved.error()}});
    }
    return reconcile_with_opening_snapshot(std::move(workbook), snapshot, source_path);
}

}  // namespace

Result<std::uint64_t, FormatTableMismatch> resolve_wire_cell_formats(Workbook& workbook) {
    if (workbook.cell_formats.empty()) return 0;
    std::vector<FormatHandle> table;
    table.reserve(workbook.cell_formats.size());
    for (const CellFormat& format : workbook.cell_formats) table.push_back(make_format(format));
    std::uint64_t replaced = 0;
    const auto is_index = [](const Cell& cell) { return cell.format && cell.format->format_id; };
    for (Sheet& sheet : workbook.sheets) {
        const bool any = std::any_of(sheet.rows->begin(), sheet.rows->end(), [&](const Row& row) {
            return std::any_of(row.cells.begin(), row.cells.end(), is_index);
        });
        if (!any) continue;
        for (Row& row : sheet.rows.make_mut()) {
            for (Cell& cell : row.cells) {
                if (!is_index(cell)) continue;
                const std::uint32_t id = *cell.format->format_id;
                if (id >= table.size()) return std::unexpected(FormatTableMismatch{id, table.size()});
                cell.format = table[id];
                ++replaced;
            }
        }
    }
    workbook.cell_formats.clear();
    return replaced;
}

namespace api {

Result<SavedWorkbook, SheetsError> save_xlsx(const std::filesystem::path& path, const Workbook& workbook,
                                             storage::sqlite::Connection& db) {
    FidelityScope fidelity;
    if (auto ok = check_workbook_extension(path); !ok) return std::unexpected(std::move(ok.error()));
    auto written = writer::write_workbook(workbook);
    if (!written) return write_failure(std::move(written.error()));
    std::string bytes = with_properties_stamped(std::move(*written), author_name(db));
    auto macro_checked = apply_macro_enabled_parts(bytes, extension_is(path, "xlsm"));
    if (!macro_checked) return post_process_failure(std::move(macro_checked.error()));
    bytes = std::move(*macro_checked);
    if (extension_is(path, "xltx")) {
        auto template_bytes = as_template(std::move(bytes));
        if (!template_bytes) return std::unexpected(std::move(template_bytes.error()));
        bytes = std::move(*template_bytes);
    }
    if (auto stored = fs::write_file_atomically(path, bytes); !stored) {
        return std::unexpected(SheetsError{SheetsError::Robustness{std::move(stored.error())}});
    }
    storage::register_recent_document(db, path, storage::RecentDocumentKind::Xlsx);
    log::info(kSaveTarget, "save_xlsx OK", {{"path", fs::display_path(path)}, {"sheets", workbook.sheets.size()}});
    return SavedWorkbook{fidelity.take_fidelity_report(), current_source_identity(path)};
}

Result<std::string, SheetsError> serialize_xlsx_for_autosave(const Workbook& workbook) {
    auto written = writer::write_workbook(workbook);
    if (!written) return write_failure(std::move(written.error()));
    log::info(kSaveTarget, "serialize_xlsx_for_autosave OK (D28 R1 H064)",
              {{"sheets", workbook.sheets.size()}, {"bytes", written->size()}});
    return std::move(*written);
}

}  // namespace api

Result<SavedWorkbook, SheetsError> save_xlsx_reconciled(const std::filesystem::path& path, const Workbook* snapshot,
                                                        const std::optional<std::filesystem::path>& source_path,
                                                        Workbook workbook, storage::sqlite::Connection& db) {
    auto ready = resolved_and_reconciled(snapshot, source_path, std::move(workbook));
    if (!ready) return std::unexpected(std::move(ready.error()));
    return api::save_xlsx(path, *ready, db);
}

Result<std::string, SheetsError> serialize_xlsx_for_autosave_reconciled(
    const Workbook* snapshot, const std::optional<std::filesystem::path>& source_path, Workbook workbook) {
    auto ready = resolved_and_reconciled(snapshot, source_path, std::move(workbook));
    if (!ready) return std::unexpected(std::move(ready.error()));
    return api::serialize_xlsx_for_autosave(*ready);
}

Result<AutosaveXlsxResult, SheetsError> autosave_with_csv_fallback(
    const Workbook* snapshot, const std::optional<std::filesystem::path>& source_path, Workbook workbook) {
    auto ready = resolved_and_reconciled(snapshot, source_path, std::move(workbook));
    if (!ready) return std::unexpected(std::move(ready.error()));
    if (!ready->accept_row_truncation) {
        for (const Sheet& sheet : ready->sheets) {
            if (sheet.rows->size() <= kXlsxMaxRows) continue;
            std::string csv = sheet_to_csv(sheet, U',');
            log::info(kSaveTarget, "autosave acima da grade → cópia em CSV (BUG-734)",
                      {{"sheet", sheet.name}, {"rows", sheet.rows->size()}, {"bytes", csv.size()}});
            return AutosaveXlsxResult{AutosaveXlsxResult::Csv{sheet.name, std::move(csv)}};
        }
    }
    auto bytes = api::serialize_xlsx_for_autosave(*ready);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return AutosaveXlsxResult{AutosaveXlsxResult::Xlsx{std::move(*bytes)}};
}

}  // namespace ondrel::sheets
