#pragma once
// PDF import: the file's pages extracted (extracao.hpp), their text rebuilt into blocks in reading
// order (reconstrucao.hpp), and the word-processor document assembled from those blocks, with the
// pages' images registered in the document's image store (importacao/montagem.cpp). `import_pdf`
// (importacao/importar.cpp) runs the three under one time budget.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docs/image/image_registration.hpp"
#include "docs/model/document.hpp"
#include "docs/pdf/extracao.hpp"
#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

// The whole import, reading, reconstruction and assembly, must end within this budget.
inline constexpr std::chrono::seconds IMPORT_TIME_BUDGET{180};
// Images wider than this (6.5 inches) are scaled down to it, keeping their proportions.
inline constexpr float MAX_IMAGE_WIDTH_POINTS = 468.0f;
inline constexpr std::uint64_t EMU_PER_POINT = 12'700;

// Registers one page image in the new document's store: its identifier and MIME type, or nothing
// when the image cannot be registered (it is then left out of the document).
using ImageRegistrar = std::function<std::optional<RegisteredImage>(const PageImage&)>;

// The document's runs from the reconstruction's; headings take their size from their style.
std::vector<Run> to_document_runs(std::span<const ParagraphRun> runs, bool omit_size);
// The image's width and height in EMU: at most 468 points wide, at least 1 EMU high.
std::pair<std::uint32_t, std::uint32_t> imported_image_extent(float width, float height);
// The editable document: headings, paragraphs, lists gathered from consecutive items, tables with
// one paragraph per cell, and the images that register; one empty paragraph when nothing is left.
Document assemble_imported_document(std::vector<ImportedBlock> blocks, std::span<const PdfPageContent> pages,
                                    const ImageRegistrar& register_image);

struct PdfImportResult {
    Document document;
    std::vector<ImportNote> warnings;
    std::size_t page_count = 0;
};

// `source_path` is only the key under which the new document's images are registered. Progress is
// reported after every page is read, with (pages done, total pages).
PdfResult<PdfImportResult> import_pdf(std::string_view bytes, const std::optional<std::string>& password,
                                      std::string_view source_path, const ProgressReporter& progress);

}  // namespace ondrel::docs::pdf
