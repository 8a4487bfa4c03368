#pragma once
// A word-processor document to PDF through the render engine: its body becomes the layout's
// blocks and its sections the layout's page setups, the fonts its runs name are loaded from the
// installed fonts, the engine paginates, and the pages are written with embedded font subsets
// and the document's pictures. What the PDF leaves out is reported by divergence name.
#include <expected>
#include <string>
#include <vector>

#include "docs/model/document.hpp"
#include "render/layout/document_records.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "src/commands/pdf_engine/document_render_input.hpp"

namespace ondrel::app::pdf_engine {

inline constexpr const char* document_too_large_message =
    "documento grande demais para exportar em PDF (mais de 100.000 páginas)";

struct DocumentPdf {
    std::string bytes;
    std::vector<std::string> divergences;
    std::size_t page_count = 0;
};

// The layout input of a document and the context the conversion leaves behind (font requests,
// divergence codes).
struct DocumentLayoutConversion {
    render::DocumentLayoutInput input;
    DocRenderContext context;
};

DocumentLayoutConversion document_layout_input(const docs::Document& document);

// Pictures by their key, the model's image id, from the word processor's picture store.
class DocumentImages final : public render::pdf::ImageSource {
public:
    render::pdf::PdfImage image(const std::string& name, const std::string& key) override;
};

std::expected<DocumentPdf, std::string> export_document_engine_pdf(const docs::Document& document);

}  // namespace ondrel::app::pdf_engine
