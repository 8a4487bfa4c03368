// Reading a large WordprocessingML package into the object-model tree.
//
//   /usr/bin/python3 bench/docs_wml_make_200_pages.py /tmp/200.docx
//   build/release/bench/bench_docs_wml_read /tmp/200.docx [iterations] [pages]
//
// Prints the time of one read (best and median of the iterations) and the time per page. With
// iterations 1 it reads once, for whole-process timings beside python-docx's own load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docs/wml/reader.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.docx [iterações] [páginas]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const double pages = argc > 3 ? std::atof(argv[3]) : 200.0;

    std::vector<double> millis;
    std::size_t blocks = 0;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto package = ondrel::docs::wml::read_package(bytes);
        const auto stop = std::chrono::steady_clock::now();
        if (!package) {
            std::fprintf(stderr, "%s\n", package.error().message().c_str());
            return 1;
        }
        blocks = package->body.children.size();
        millis.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(millis.begin(), millis.end());
    const double median = millis[millis.size() / 2];
    std::printf("%zu bytes, %zu blocos no corpo, %d leituras\n", bytes.size(), blocks, iterations);
    std::printf("leitura: melhor %.2f ms, mediana %.2f ms; %.3f ms por página (%.0f páginas)\n", millis.front(),
                median, median / pages, pages);
    return 0;
}
