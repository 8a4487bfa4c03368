#include "src/commands/pdf_engine/workbook_pdf.hpp"

#include "sheets/api/open.hpp"

namespace ondrel::app::pdf_engine {

std::expected<pdf_export::SheetsPdfResult, std::string> export_workbook_pdf(
    const std::filesystem::path& source_path, const std::optional<std::string>& shown_path,
    storage::sqlite::Connection* db) {
    auto workbook = db != nullptr ? sheets::api::open_xlsx(source_path, *db) : sheets::open_workbook_path(source_path);
    if (!workbook) return std::unexpected(workbook.error().message());
    return pdf_export::export_sheets_pdf(*workbook, shown_path);
}

}  // namespace ondrel::app::pdf_engine
