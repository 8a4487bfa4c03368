// PDF import: the whole import of a file (page extraction, reconstruction and the assembled
// document), in process, and the same with the command's JSON answer written.
//
//   build/release/bench/bench_pdf_import import FILE [iterations] [--password P]
//       best time of import_pdf on the file's bytes, with its page and block counts
//   build/release/bench/bench_pdf_import answer FILE [iterations] [--password P]
//       best time of the command's work after reading the file: import_pdf and the JSON answer
//
// Compare `import` with a whole-process `pdftotext FILE` (in-process figure beside a whole process
// is the comparison the floor asks for), and `lumaro invoke document_import_pdf` with
// `soffice --headless --infilter=writer_pdf_import --convert-to docx FILE` as whole processes.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/best_time.hpp"
#include "docs/pdf/importacao.hpp"
#include "src/commands/docs/importar_pdf.hpp"

namespace {

namespace pdf = ondrel::docs::pdf;

std::string read_whole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_pdf_import import|answer ARQUIVO [iterações] [--password SENHA]\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    const std::string path = argv[2];
    int iterations = 5;
    std::optional<std::string> password;
    for (int i = 3; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--password" && i + 1 < argc) {
            password = argv[++i];
        } else {
            iterations = std::max(1, std::atoi(argv[i]));
        }
    }
    const std::string bytes = read_whole(path.c_str());
    std::size_t pages = 0, blocks = 0, answer_bytes = 0;
    std::optional<std::string> failure;
    const double ms = ondrel::bench::best_ms(iterations, [&] {
        auto result = pdf::import_pdf(bytes, password, path, {});
        if (!result) {
            failure = result.error().message();
            return;
        }
        pages = result->page_count;
        blocks = result->document.blocks.size();
        if (mode == "answer") answer_bytes = ondrel::app::commands::pdf_import_answer_text(*result).size();
    });
    if (failure) {
        std::fprintf(stderr, "%s\n", failure->c_str());
        return 1;
    }
    std::printf("%s: %.1f ms (best of %d), %zu pages, %zu blocks", std::string(mode).c_str(), ms, iterations, pages,
                blocks);
    if (mode == "answer") std::printf(", answer %zu bytes", answer_bytes);
    std::printf("\n");
    return 0;
}
