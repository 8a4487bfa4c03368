// The PDF import entry: one time budget from the entry on, for reading the pages, rebuilding
// their text and assembling the document; the pages' images are registered under the source path.
#include "docs/markdown/imagens_importadas.hpp"
#include "docs/pdf/importacao.hpp"

namespace ondrel::docs::pdf {

PdfResult<PdfImportResult> import_pdf(std::string_view bytes, const std::optional<std::string>& password,
                                      std::string_view source_path, const ProgressReporter& progress) {
    const Clock::time_point deadline = Clock::now() + IMPORT_TIME_BUDGET;
    auto imported = open_pdf_document(bytes, password, deadline, progress);
    if (!imported) return std::unexpected(imported.error());
    auto blocks = reconstruct_document(imported->pages, deadline);
    if (!blocks) return std::unexpected(blocks.error());
    const std::string key(source_path);
    const ImageRegistrar registrar = [&key](const PageImage& placement) -> std::optional<RegisteredImage> {
        if (!placement.image) return std::nullopt;
        return register_imported_image(key, placement.image->bytes, placement.image->mime);
    };
    PdfImportResult result;
    result.document = assemble_imported_document(std::move(*blocks), imported->pages, registrar);
    if (Clock::now() > deadline) return std::unexpected(PdfError::tempo_esgotado());
    result.warnings = std::move(imported->notes);
    result.page_count = imported->pages.size();
    return result;
}

}  // namespace ondrel::docs::pdf
