// The paginated document layout on a 300-page document built in code: Portuguese report prose
// in Carlito at 16 px, paragraphs of 1 to 12 lines, some kept with the next. Prints the time of
// laying the paragraphs out alone (fresh caches, as a layout starts, every result kept), of the
// whole layout (measuring, pagination, page assembly) and of writing the PDF, each the best of
// 5, with pages per second and what pagination and page assembly add to the paragraph layout.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/best_time.hpp"
#include "bench/docs_bench_text.hpp"
#include "render/layout/document_layout.hpp"
#include "render/pdf_export/document_pages.hpp"

using namespace ondrel::render;

namespace {

constexpr const char* carlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";

FontList fonts() {
    std::ifstream in(carlito, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing %s: run scripts/install-deps\n", carlito);
        std::exit(1);
    }
    FontList list;
    register_font(list, "Carlito", false, false,
                  {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, 0);
    return list;
}

// `paragraphs` paragraphs of 1 to 12 lines; every ninth keeps with the next.
DocumentLayoutInput document(std::size_t paragraphs) {
    DocumentLayoutInput input;
    for (std::size_t i = 0; i < paragraphs; ++i) {
        ParagraphInput p;
        RunInput run;
        run.text = ondrel::bench::sentence(i * 131, 12 + (i * 37) % 140);
        run.font_family = "Carlito";
        p.runs.push_back(std::move(run));
        p.space_after_px = 8;
        p.keep_with_next = i % 9 == 0;
        input.blocks.push_back(block::Paragraph{std::move(p)});
    }
    return input;
}

}  // namespace

int main() {
    const FontList font_list = fonts();
    std::size_t paragraphs = 1000;
    DocumentLayoutInput input = document(paragraphs);
    // Grow the document until it has 300 pages.
    while (paginate_document(input, font_list).pages.size() < 300) input = document(paragraphs += 100);
    LaidOutDocument laid;
    const double layout_ms = ondrel::bench::best_ms(5, [&] { laid = paginate_document(input, font_list); });
    const double width = laid.pages[0].width - 2 * 720000.0 / 9525;
    const double paragraphs_ms = ondrel::bench::best_ms(5, [&] {
        FaceCache faces;
        GlyphTable glyphs;
        UsedFonts used;
        ColorTable colors;
        TextLayoutContext context{font_list, faces, glyphs, used, colors};
        // Kept until the end, as the document layout keeps every paragraph until its page is drawn.
        std::vector<ParagraphLayout> laid_out;
        laid_out.reserve(input.blocks.size());
        for (const LayoutBlock& b : input.blocks) {
            laid_out.push_back(layout_paragraphs(std::get<block::Paragraph>(b).paragraph, context, width, {}));
        }
    });
    std::size_t bytes = 0;
    const double write_ms = ondrel::bench::best_ms(5, [&] {
        pdf::DocumentImages images(laid);
        bytes = pdf::write_pdf_file({pdf::document_display_list(laid, font_list)}, {.page_per_list = false}, &images)
                    .pdf.size();
    });
    const double pages = double(laid.pages.size());
    std::printf("%zu paragraphs, %zu pages\n", paragraphs, laid.pages.size());
    std::printf("paragraph layout alone: %.1f ms\n", paragraphs_ms);
    std::printf("document layout (measure, paginate, assemble): %.1f ms, %.0f pages/s; adds %.1f%% to the paragraph layout\n",
                layout_ms, pages / layout_ms * 1000, (layout_ms - paragraphs_ms) / paragraphs_ms * 100);
    std::printf("PDF writing: %.1f ms, %zu bytes; layout and writing together %.0f pages/s\n", write_ms, bytes,
                pages / (layout_ms + write_ms) * 1000);
    return 0;
}
