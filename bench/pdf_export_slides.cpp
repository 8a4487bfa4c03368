// The presentation PDF export in process, on a deck that bench/pdf_export_slides.py writes (text
// boxes with bullets, Hebrew and Arabic text, solid and gradient preset shapes, a table, a
// stretched and a tiled picture, the kinds in turn): the best of 5 whole exports (package read,
// font loading, rendering, writing), and of the slide rendering alone, with slides per second.
//
// usage: bench_pdf_export_slides DECK_FOLDER   (holding deck.pptx and input.json)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/best_time.hpp"
#include "render/input/slide_serde.hpp"
#include "render/slide/slide_renderer.hpp"
#include "serde/serde.hpp"
#include "src/commands/pdf_engine/export_fonts.hpp"
#include "src/commands/pdf_engine/presentation_pdf.hpp"

using namespace ondrel;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DECK_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream in(folder + "/input.json", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto json = serde::parse_json(text);
    if (!json) {
        std::fprintf(stderr, "input.json is not JSON\n");
        return 1;
    }
    auto input = render::read_slides_engine_input(*json);
    if (!input) {
        std::fprintf(stderr, "input.json: %s\n", input.error().message().c_str());
        return 1;
    }
    std::size_t bytes = 0;
    const double whole = bench::best_ms(5, [&] {
        auto pdf = app::pdf_engine::export_presentation_pdf(folder + "/deck.pptx", *input);
        if (!pdf) {
            std::fprintf(stderr, "%s\n", pdf.error().c_str());
            std::exit(1);
        }
        bytes = pdf->bytes.size();
    });

    app::pdf_engine::ExportFonts loaded =
        app::pdf_engine::load_export_fonts(app::pdf_engine::slide_font_families(*input), app::fonts::FontDatabase::system());
    app::pdf_engine::add_coverage_fonts(loaded.fonts, app::pdf_engine::uncovered_characters(*input, loaded.fonts));
    const auto fonts = std::make_shared<const render::FontList>(std::move(loaded.fonts));
    std::size_t items = 0;
    const double rendering = bench::best_ms(5, [&] {
        items = 0;
        for (const render::SlideLayoutInput& slide : input->slides) {
            items += render::render_slide(slide, fonts).pages.front().items.size();
        }
    });

    const double slides = static_cast<double>(input->slides.size());
    std::printf("slides %zu, PDF %zu bytes, %zu display items\n", input->slides.size(), bytes, items);
    std::printf("whole export   %8.2f ms  (%.0f slides/s)\n", whole, slides / whole * 1000);
    std::printf("rendering only %8.2f ms  (%.0f slides/s)\n", rendering, slides / rendering * 1000);
    return 0;
}
