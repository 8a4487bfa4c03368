#pragma once
// The one entry through which a document becomes a PDF file: the kind of document, the choice of
// renderer, the export itself and the writing of the file. A file on disk goes through
// export_document_pdf; unsaved content held by the front end through export_in_memory_pdf, which
// exports a temporary copy and removes it whatever the outcome.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/input/slide_input.hpp"
#include "src/pdf_export/export_warnings.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::app::pdf_engine {

struct PdfExportReport {
    pdf_export::WarningList warnings;
    std::vector<std::string> divergences;
};

struct ExportedPdf {
    std::string bytes;
    PdfExportReport report;
};

// "docs", "sheets" or "pptx" ("slides" is another name of "pptx"), from any ASCII case.
std::expected<std::string, std::string> parse_pdf_export_format(std::string_view format);

// True selects the render engine, false the standard-font renderer.
std::expected<bool, std::string> choose_pdf_renderer(const std::optional<std::string>& renderer, std::string_view kind,
                                                     bool has_slides_input);

std::string pdf_file_write_error(const std::filesystem::path& path, std::string_view error);

// `slides` is the slide engine's input a presentation is drawn from; null when the caller has none.
std::expected<ExportedPdf, std::string> export_pdf(const std::filesystem::path& source_path, std::string_view kind,
                                                   bool use_engine, const render::SlidesEngineInput* slides,
                                                   storage::sqlite::Connection* db);

std::expected<PdfExportReport, std::string> export_document_pdf(const std::filesystem::path& source_path,
                                                                std::string_view format,
                                                                const std::optional<std::string>& renderer,
                                                                const render::SlidesEngineInput* slides,
                                                                const std::filesystem::path& out_path,
                                                                storage::sqlite::Connection* db);

std::expected<PdfExportReport, std::string> export_in_memory_pdf(std::string_view content, std::string_view format,
                                                                 const std::optional<std::string>& renderer,
                                                                 const std::filesystem::path& out_path,
                                                                 storage::sqlite::Connection* db);

}  // namespace ondrel::app::pdf_engine
