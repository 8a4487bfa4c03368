// The stages of a workbook's PDF export in one process, best of 10 each: reading the .xlsx, drawing
// its pages, writing the file. The whole process is timed from outside, beside LibreOffice:
//
//   bench/sheets_pdf_workbook.py OUT.xlsx        (100,000 cells, openpyxl)
//   bench_sheets_pdf_export OUT.xlsx
//   lumaro invoke document_export_pdf '{"path":"OUT.xlsx","outPath":"a.pdf","format":"sheets"}'
//   soffice --headless --convert-to pdf --outdir DIR OUT.xlsx
#include "best_time.hpp"

#include "sheets/api/open.hpp"
#include "src/pdf_export/sheets_renderer.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace ondrel;
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_sheets_pdf_export ARQUIVO.xlsx\n");
        return 2;
    }
    auto workbook = sheets::read_workbook_file(argv[1]);
    if (!workbook) {
        std::fprintf(stderr, "%s\n", workbook.error().message().c_str());
        return 1;
    }
    const app::pdf_export::ExportMoment moment{{1709640420, 0}, 0};
    std::size_t pages = 0;
    std::size_t bytes = 0;
    const double read_ms = bench::best_ms(10, [&] { (void)sheets::read_workbook_file(argv[1]); });
    const double draw_ms = bench::best_ms(10, [&] {
        pages = app::pdf_export::render_workbook_pages(*workbook, argv[1], moment).pages.size();
    });
    const double whole_ms = bench::best_ms(10, [&] {
        bytes = app::pdf_export::export_sheets_pdf(*workbook, std::string(argv[1]), moment).pdf.size();
    });
    std::printf("read %.1f ms, pages drawn %.1f ms, drawn and written %.1f ms (%zu pages, %zu bytes)\n", read_ms,
                draw_ms, whole_ms, pages, bytes);
    return 0;
}
