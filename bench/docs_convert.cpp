// The document conversions, timed in-process, and a command line for converting one file.
//
//   build/release/bench/bench_docs_convert html|rtf|odt|txt IN.docx OUT
//       parse_docx of IN.docx, then the export into OUT (for whole-process timings beside
//       `soffice --headless --convert-to html|rtf|odt IN.docx`).
//   build/release/bench/bench_docs_convert import-html IN.html OUT.json
//       html_to_document of IN.html, the document's block count written to OUT.json.
//   build/release/bench/bench_docs_convert [iterations]
//       the 200-page document of bench/docs_wml_make_200_pages.py exported to HTML, RTF and ODT,
//       and a 5 MB HTML page (that document's export, repeated) imported; best of the iterations.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "best_time.hpp"
#include "docs/convert/html_export.hpp"
#include "docs/convert/html_import.hpp"
#include "docs/convert/odt_export.hpp"
#include "docs/convert/plaintext.hpp"
#include "docs/convert/rtf.hpp"
#include "docs/reader/parse_docx.hpp"

namespace docs = ondrel::docs;
namespace convert = ondrel::docs::convert;

namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool spill(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<docs::Document> load_docx(const std::filesystem::path& path) {
    auto parsed = docs::reader::parse_docx(slurp(path));
    if (!parsed) {
        std::fprintf(stderr, "ler %s: %s\n", path.c_str(), parsed.error().c_str());
        return std::nullopt;
    }
    return std::move(parsed->document);
}

int convert_one(const std::string& mode, const std::filesystem::path& in, const std::filesystem::path& out) {
    if (mode == "import-html") {
        const docs::Document document = convert::html_to_document(slurp(in));
        return spill(out, "{\"blocks\":" + std::to_string(document.blocks.size()) + "}\n") ? 0 : 1;
    }
    const auto document = load_docx(in);
    if (!document) return 1;
    std::string bytes;
    if (mode == "html") {
        bytes = convert::document_to_html(*document);
    } else if (mode == "rtf") {
        bytes = convert::document_to_rtf(*document);
    } else if (mode == "txt") {
        bytes = convert::document_to_plaintext(*document, false, convert::Codificacao::Utf8);
    } else if (mode == "odt") {
        auto odt = convert::document_to_odt(*document);
        if (!odt) {
            std::fprintf(stderr, "%s\n", odt.error().message().c_str());
            return 1;
        }
        bytes = std::move(*odt);
    } else {
        std::fprintf(stderr, "modo desconhecido: %s\n", mode.c_str());
        return 2;
    }
    if (!spill(out, bytes)) {
        std::fprintf(stderr, "gravar %s: falhou\n", out.c_str());
        return 1;
    }
    return 0;
}

int timed_runs(int iterations) {
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_bench_docs_convert";
    std::filesystem::create_directories(dir);
    const auto docx = dir / "200_pages.docx";
    const std::string script = std::string(ONDREL_SOURCE_DIR) + "/bench/docs_wml_make_200_pages.py";
    if (std::system(("/usr/bin/python3 '" + script + "' '" + docx.string() + "'").c_str()) != 0) return 1;
    const auto document = load_docx(docx);
    if (!document) return 1;

    std::size_t sink = 0;
    const double html_ms = ondrel::bench::best_ms(iterations, [&] { sink += convert::document_to_html(*document).size(); });
    const double rtf_ms = ondrel::bench::best_ms(iterations, [&] { sink += convert::document_to_rtf(*document).size(); });
    const double odt_ms = ondrel::bench::best_ms(iterations, [&] { sink += convert::document_to_odt(*document)->size(); });

    const std::string page = convert::document_to_html(*document);
    std::string big = "<!DOCTYPE html>\n<html><body>\n";
    while (big.size() < 5 * 1024 * 1024) big += page.substr(page.find("<body>") + 7, page.find("</body>") - page.find("<body>") - 7);
    big += "</body></html>\n";
    spill(dir / "5mb.html", big);
    const double import_ms = ondrel::bench::best_ms(iterations, [&] { sink += convert::html_to_document(big).blocks.size(); });

    std::printf("200-page document (%zu blocks), best of %d:\n", document->blocks.size(), iterations);
    std::printf("  HTML export  %8.2f ms\n  RTF export   %8.2f ms\n  ODT export   %8.2f ms\n", html_ms, rtf_ms, odt_ms);
    std::printf("HTML import of %.1f MB: %8.2f ms\n", static_cast<double>(big.size()) / (1024 * 1024), import_ms);
    std::printf("files: %s, %s (checksum %zu)\n", docx.c_str(), (dir / "5mb.html").c_str(), sink);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) return convert_one(argv[1], argv[2], argv[3]);
    const int iterations = argc == 2 ? std::max(1, std::atoi(argv[1])) : 5;
    return timed_runs(iterations);
}
