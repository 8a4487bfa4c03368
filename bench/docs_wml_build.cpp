// Building and packing a WordprocessingML package of about 200 pages (as LibreOffice paginates
// it) with the package builder: content of the kind bench/docs_wml_make_200_pages.py writes with
// python-docx (headings, paragraphs of mixed formatting, list items, a table every fourth
// chapter), with more chapters since the builder's default styles set the text more tightly.
//
//   build/release/bench/bench_docs_wml_build [iterations] [OUT.docx]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "docs/wml/builder.hpp"
#include "docs_bench_text.hpp"

namespace wml = ondrel::docs::wml;

namespace {

using ondrel::bench::sentence;

wml::ParagraphChild run(std::string text, wml::RunProperties props = {}) {
    return wml::ParagraphChild{wml::Run{std::move(props), {wml::Text{std::move(text)}}}};
}

wml::PackageBuilder document() {
    wml::PackageBuilder b;
    b.add_abstract_numbering({1, {wml::NumberingLevel{.level = 0, .start = 1, .format = "bullet", .text = "\xE2\x80\xA2"}}});
    b.add_abstract_numbering({2, {wml::NumberingLevel{.level = 0, .start = 1, .format = "decimal", .text = "%1."}}});
    b.add_numbering({1, 1});
    b.add_numbering({2, 2});
    for (std::size_t page = 0; page < 290; ++page) {
        b.add_paragraph({{.style = page % 10 == 0 ? "Heading1" : "Heading2"},
                         {run("Capítulo " + std::to_string(page + 1))}});
        for (std::size_t k = 0; k < 4; ++k) {
            b.add_paragraph({{}, {run(sentence(page + k, 40) + " "),
                                  run(sentence(page * 3 + k, 12), {.bold = true, .bold_cs = true}),
                                  run(" " + sentence(page * 5 + k, 30),
                                      {.size = 22, .size_cs = 22, .italic = k % 2 == 0})}});
        }
        b.add_paragraph({{.numbering = wml::NumberingReference{1, 0}}, {run(sentence(page, 10))}});
        b.add_paragraph({{.numbering = wml::NumberingReference{2, 0}}, {run(sentence(page + 1, 10))}});
        if (page % 4 == 0) {
            wml::Table table;
            for (int i = 0; i < 4; ++i) {
                wml::TableRow row;
                for (int j = 0; j < 4; ++j) {
                    row.cells.push_back({{}, {wml::BlockChild{wml::Paragraph{
                                                  {}, {run(std::to_string(page) + "." + std::to_string(i) + "." + std::to_string(j))}}}}});
                }
                table.rows.push_back(std::move(row));
            }
            b.add_table(std::move(table));
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> millis;
    std::string bytes;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto packed = document().pack();
        const auto stop = std::chrono::steady_clock::now();
        if (!packed) {
            std::fprintf(stderr, "%s\n", packed.error().message().c_str());
            return 1;
        }
        bytes = std::move(*packed);
        millis.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    if (argc > 2) std::ofstream(argv[2], std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::sort(millis.begin(), millis.end());
    std::printf("%zu bytes empacotados, %d montagens\n", bytes.size(), iterations);
    std::printf("montar e empacotar: melhor %.2f ms, mediana %.2f ms\n", millis.front(), millis[millis.size() / 2]);
    return 0;
}
