// The document PDF export through the render engine, in process, on a DOCX that
// bench/pdf_export_docs.py writes: the best of 5 whole exports (open, conversion, font loading,
// pagination, writing), and of the conversion and pagination alone, with pages per second.
//
// usage: bench_pdf_export_docs DOCX
#include <cstdio>
#include <string>

#include "bench/best_time.hpp"
#include "docs/api/open_docx.hpp"
#include "render/layout/document_layout.hpp"
#include "src/commands/fonts/font_database.hpp"
#include "src/commands/pdf_engine/document_pdf.hpp"
#include "src/commands/pdf_engine/export_fonts.hpp"

using namespace ondrel;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DOCX\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::size_t bytes = 0;
    std::size_t pages = 0;
    const double whole = bench::best_ms(5, [&] {
        auto document = docs::api::open_docx(path, nullptr);
        if (!document) {
            std::fprintf(stderr, "%s\n", document.error().message().c_str());
            std::exit(1);
        }
        auto pdf = app::pdf_engine::export_document_engine_pdf(*document);
        if (!pdf) {
            std::fprintf(stderr, "%s\n", pdf.error().c_str());
            std::exit(1);
        }
        bytes = pdf->bytes.size();
        pages = pdf->page_count;
    });

    auto document = docs::api::open_docx(path, nullptr);
    if (!document) return 1;
    const app::pdf_engine::DocumentLayoutConversion conversion = app::pdf_engine::document_layout_input(*document);
    std::vector<std::string> families;
    for (const auto& request : conversion.context.font_requests) families.push_back(request.family);
    const app::pdf_engine::ExportFonts loaded =
        app::pdf_engine::load_export_fonts(families, app::fonts::FontDatabase::system());
    const double layout = bench::best_ms(5, [&] {
        const auto converted = app::pdf_engine::document_layout_input(*document);
        pages = render::paginate_document(converted.input, loaded.fonts).pages.size();
    });

    const double n = static_cast<double>(pages);
    std::printf("pages %zu, PDF %zu bytes\n", pages, bytes);
    std::printf("whole export          %8.2f ms  (%.0f pages/s)\n", whole, n / whole * 1000);
    std::printf("conversion and layout %8.2f ms  (%.0f pages/s)\n", layout, n / layout * 1000);
    return 0;
}
