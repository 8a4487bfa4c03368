// How the style cascade grows with the style list: 500 and 5,000 styles in chains 32 deep (each
// style based on the one before it, every chain starting anew after 32), each style setting a
// few paragraph and run properties; the best time of the iterations and the ratio.
//
//   build/release/bench/bench_style_cascade [iterations]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/best_time.hpp"
#include "docs/styles/style_cascade.hpp"

namespace docs = ondrel::docs;

namespace {

std::vector<docs::StyleDefinition> chained_styles(std::size_t count) {
    std::vector<docs::StyleDefinition> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        docs::StyleDefinition style;
        style.style_id = "Estilo" + std::to_string(i);
        style.name = "estilo " + std::to_string(i);
        if (i % 32 != 0) style.based_on = "Estilo" + std::to_string(i - 1);
        style.para_props_xml = "<w:spacing w:before=\"" + std::to_string(i % 400) +
                               "\" w:after=\"120\"/><w:ind w:left=\"" + std::to_string(i % 720) + "\"/><w:jc w:val=\"both\"/>";
        style.run_props_xml = "<w:rFonts w:ascii=\"Fonte" + std::to_string(i % 7) + "\"/><w:b w:val=\"" +
                              std::to_string(i % 2) + "\"/><w:sz w:val=\"" + std::to_string(16 + i % 20) + "\"/>";
        out.push_back(std::move(style));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 5;
    double times[2] = {};
    const std::size_t sizes[2] = {500, 5000};
    for (int k = 0; k < 2; ++k) {
        const auto styles = chained_styles(sizes[k]);
        std::size_t entries = 0;
        times[k] = ondrel::bench::best_ms(iterations, [&] { entries = docs::styles::resolve_style_cascade(styles).size(); });
        std::printf("%zu styles: %.3f ms (%zu entries)\n", sizes[k], times[k], entries);
    }
    std::printf("ratio 5000/500: %.2f\n", times[1] / times[0]);
    return 0;
}
