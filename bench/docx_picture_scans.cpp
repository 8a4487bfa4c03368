// The raw picture scans of the DOCX reader and the alternative-text pass of the save, on a body
// of 100 and of 1,000 pictures that each carry an alternative text: the drawing scan
// (scan_raw_drawings), the alternative texts by relationship id, and the pass that writes the
// texts back into the drawings. Each line gives the best time of both sizes and how it grows.
//
//   build/release/bench/bench_docx_picture_scans [iterations]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/writer/image_alt_texts.hpp"

namespace {

namespace preservation = ondrel::docs::preservation;
namespace writer = ondrel::docs::writer;

std::string picture(std::size_t i) {
    const std::string id = "rIdImage" + std::to_string(i + 1);
    return "<w:p><w:r><w:t>Figura " + std::to_string(i + 1) + "</w:t></w:r><w:r><w:drawing><wp:inline>"
           "<wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"" + std::to_string(i + 1) + "\" name=\"Imagem\" "
           "descr=\"Texto alternativo da figura " + std::to_string(i + 1) + "\"/><a:graphic><a:graphicData><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:srcRect/></pic:blipFill><pic:spPr><a:prstGeom prst=\"rect\"/>"
           "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

struct Body {
    std::string xml;
    std::vector<writer::ImageAltTextEntry> records;
};

Body body_of(std::size_t pictures) {
    Body out;
    out.xml = "<w:document><w:body>";
    for (std::size_t i = 0; i < pictures; ++i) {
        out.xml += picture(i);
        out.records.push_back({"rIdImage" + std::to_string(i + 1), "Novo texto " + std::to_string(i), i % 2 == 0});
    }
    out.xml += "<w:sectPr/></w:body></w:document>";
    return out;
}

template <class F>
void report(const char* what, int iterations, const Body& small, const Body& large, F&& run) {
    const double a = ondrel::bench::best_ms(iterations, [&] { run(small); });
    const double b = ondrel::bench::best_ms(iterations, [&] { run(large); });
    std::printf("%-40s 100: %9.3f ms   1000: %9.3f ms   growth %.2fx\n", what, a, b, b / a);
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 20;
    const Body small = body_of(100);
    const Body large = body_of(1000);
    volatile std::size_t sink = 0;
    report("scan_raw_drawings", iterations, small, large,
           [&](const Body& b) { sink = sink + preservation::scan_raw_drawings(b.xml, {}).size(); });
    report("image_alt_texts_by_rel_id", iterations, small, large,
           [&](const Body& b) { sink = sink + preservation::image_alt_texts_by_rel_id(b.xml, {}).size(); });
    const writer::DrawingAltTextRewrite rewrite = [](std::string_view drawing, std::string_view alt, bool decorative) {
        return preservation::reinject_image_alt_text(drawing, std::string(alt), decorative);
    };
    report("apply_image_alt_texts (alt-text pass)", iterations, small, large,
           [&](const Body& b) { sink = sink + writer::apply_image_alt_texts(b.xml, b.records, rewrite).size(); });
    return sink == 0 ? 1 : 0;
}
