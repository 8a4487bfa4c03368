#pragma once
// A workbook on disk to PDF through the standard-font sheet renderer: the file is opened whole
// (and registered as a recent document when a database is at hand) and every sheet exported.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "src/pdf_export/sheets_renderer.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::app::pdf_engine {

// `shown_path` is the path the header and footer codes &F and &Z print: the file's own path for
// an export from disk, none for a temporary copy whose name means nothing to the user.
std::expected<pdf_export::SheetsPdfResult, std::string> export_workbook_pdf(
    const std::filesystem::path& source_path, const std::optional<std::string>& shown_path,
    storage::sqlite::Connection* db);

}  // namespace ondrel::app::pdf_engine
