// How the marker stages of the save pipeline grow with the document: 1,000 and 10,000 shaded
// paragraphs (paragraph shading and borders, a shaded run with raw run properties, tab stops, a
// tracked formatting change on every tenth paragraph) saved through write_docx; the time from
// the end of stage 17 to the end of stage 21b, best of the iterations, and the ratio.
//
//   build/release/bench/bench_docx_formatting_stages [iterations]
//   build/release/bench/bench_docx_formatting_stages write OUT.docx   (the 10,000-paragraph document,
//   for whole-process timings of bench_docx_pipeline roundtrip beside a peer)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docs/api/write_docx.hpp"
#include "docs/package/save_stage.hpp"

namespace docs = ondrel::docs;

namespace {

docs::Document shaded_document(std::size_t paragraphs) {
    docs::Document d;
    const docs::Shading shading{.fill = "FFFF00", .pattern = docs::ShadingPattern(docs::ShadingPatternKind::Clear)};
    const docs::BorderProperties side{.style = docs::BorderStyle(docs::BorderStyleKind::Single), .width_eighths_pt = 4};
    for (std::size_t i = 0; i < paragraphs; ++i) {
        docs::Paragraph p{.runs = {docs::Run{.text = "Parágrafo sombreado " + std::to_string(i) + " "},
                                   docs::Run{.text = "com run sombreado", .shading = shading,
                                             .rpr_extras_xml = "<w:smallCaps/><w:lang w:val=\"pt-BR\"/>"}},
                          .borders = docs::ParagraphBorders{.top = side, .bottom = side},
                          .shading = shading,
                          .tab_stops = {docs::TabStop{.position_twips = 4680, .leader = docs::TabLeader::Dot}}};
        d.blocks.push_back({std::move(p)});
        if (i % 10 == 0) {
            d.format_changes.push_back(docs::FormatChangeAnchor{
                .paragraph_index = i, .run_index = 1, .author = "Ana",
                .raw_xml = "<w:rPrChange w:id=\"1\" w:author=\"Ana\"><w:rPr/></w:rPrChange>"});
        }
    }
    return d;
}

// Milliseconds from the end of "17 drop_cap" to the end of "21b revision_ids" of one save.
double marker_stages_ms(const docs::Document& document) {
    docs::open_save_stage_table();
    auto saved = docs::api::write_docx(document, std::nullopt, nullptr);
    const auto marks = docs::close_save_stage_table();
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error().message().c_str());
        std::exit(1);
    }
    std::chrono::steady_clock::time_point from, to;
    for (const auto& mark : marks) {
        if (mark.label == "17 drop_cap") from = mark.at;
        if (mark.label == "21b revision_ids") to = mark.at;
    }
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "write") {
        auto saved = docs::api::write_docx(shaded_document(10000), std::nullopt, nullptr);
        FILE* out = saved ? std::fopen(argv[2], "wb") : nullptr;
        if (out == nullptr) return 1;
        std::fwrite(saved->data(), 1, saved->size(), out);
        return std::fclose(out) == 0 ? 0 : 1;
    }
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 5;
    double best[2] = {0, 0};
    const std::size_t sizes[2] = {1000, 10000};
    for (int k = 0; k < 2; ++k) {
        const docs::Document document = shaded_document(sizes[k]);
        for (int i = 0; i < iterations; ++i) {
            const double ms = marker_stages_ms(document);
            if (i == 0 || ms < best[k]) best[k] = ms;
        }
        std::printf("%6zu paragraphs: stages 18 to 21b %.2f ms (best of %d)\n", sizes[k], best[k], iterations);
    }
    std::printf("growth: %.2fx for 10x the paragraphs\n", best[1] / best[0]);
}
