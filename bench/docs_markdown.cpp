// Markdown import and export, timed in-process beside their peers in the same run.
//
//   build/release/bench/bench_docs_markdown [iterations]
//       the 200-page document of bench/docs_wml_make_200_pages.py: parse_docx of its package and
//       its Markdown export; then a 5 MB Markdown file (that export, with a table and a task list,
//       repeated) imported, and the same file rendered to HTML by cmark-gfm (whole process,
//       reading the file and writing the page). Best of the iterations.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "best_time.hpp"
#include "docs/markdown/markdown_export.hpp"
#include "docs/markdown/markdown_import.hpp"
#include "docs/reader/parse_docx.hpp"

namespace docs = ondrel::docs;
namespace md = ondrel::docs::markdown;

namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::string_view kExtras =
    "\n| Região | Vendas | Meta |\n| :--- | ---: | :---: |\n| Norte | 1.200 | *sim* |\n| Sul | 980 | **não** |\n\n"
    "- [x] revisar o relatório\n- [ ] enviar às equipes\n  - com `anexo` e [ligação](https://a.test/x)\n\n";

int timed_runs(int iterations) {
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_bench_docs_markdown";
    std::filesystem::create_directories(dir);
    const auto docx = dir / "200_pages.docx";
    const std::string script = std::string(ONDREL_SOURCE_DIR) + "/bench/docs_wml_make_200_pages.py";
    if (std::system(("/usr/bin/python3 '" + script + "' '" + docx.string() + "'").c_str()) != 0) return 1;
    const std::string package = slurp(docx);
    auto parsed = docs::reader::parse_docx(package);
    if (!parsed) {
        std::fprintf(stderr, "ler %s: %s\n", docx.c_str(), parsed.error().c_str());
        return 1;
    }
    const auto& media = parsed->media_bytes;
    const md::ImageBytes lookup = [&media](std::string_view id) -> std::optional<std::string> {
        const auto found = media.find(std::string(id));
        return found == media.end() ? std::nullopt : std::optional(found->second);
    };

    std::size_t sink = 0;
    const double parse_ms = ondrel::bench::best_ms(iterations, [&] { sink += docs::reader::parse_docx(package)->document.blocks.size(); });
    std::string exported;
    const double export_ms = ondrel::bench::best_ms(iterations, [&] {
        exported = md::document_to_markdown(parsed->document, {.image_folder = "r_arquivos"}, lookup).markdown;
    });

    std::string big;
    while (big.size() < 5 * 1024 * 1024) big += exported + std::string(kExtras);
    const auto big_path = dir / "5mb.md";
    std::ofstream(big_path, std::ios::binary) << big;
    const double import_ms = ondrel::bench::best_ms(iterations, [&] {
        sink += md::markdown_to_document(big, std::nullopt, "")->document.blocks.size();
    });
    const std::string cmark = "cmark-gfm -e table -e strikethrough -e tasklist '" + big_path.string() + "' > '" +
                              (dir / "5mb.html").string() + "'";
    const double cmark_ms = ondrel::bench::best_ms(iterations, [&] { sink += static_cast<std::size_t>(std::system(cmark.c_str())); });

    std::printf("200-page document (%zu blocks, %.1f MB package), best of %d:\n", parsed->document.blocks.size(),
                static_cast<double>(package.size()) / (1024 * 1024), iterations);
    std::printf("  parse_docx          %8.2f ms\n  Markdown export     %8.2f ms  (%.2fx parse_docx)\n", parse_ms, export_ms,
                export_ms / parse_ms);
    std::printf("Markdown of %.1f MB:\n  import              %8.2f ms  (%.2fx cmark-gfm)\n  cmark-gfm to HTML   %8.2f ms\n",
                static_cast<double>(big.size()) / (1024 * 1024), import_ms, import_ms / cmark_ms, cmark_ms);
    std::printf("files: %s, %s (checksum %zu)\n", docx.c_str(), big_path.c_str(), sink);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc == 2 ? std::max(1, std::atoi(argv[1])) : 5;
    return timed_runs(iterations);
}
