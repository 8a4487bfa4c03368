// Document comparison and mail merge, timed in the same run as the programs a user would reach
// for instead.
//
//   build/release/bench/bench_docs_compare_merge [iterations]
//     1. a pair of 50,000-word paragraphs compared: time and peak memory added (measured first,
//        while the process is still small);
//     2. two 10,000-paragraph documents, one paragraph in a hundred with a word replaced,
//        compared in memory, beside `git diff --no-index --word-diff=porcelain` on their text
//        dumps (one paragraph per line);
//     3. a python-docx template with a picture and placeholders in body, table and header merged
//        with 1,000 CSV rows into files, beside python-docx doing the same replacement and save.
//   Best of the iterations (3 by default) for each side.
//
//   build/release/bench/bench_docs_compare_merge entrada DIR
//     writes the merge input of 3. (modelo.docx, dados.csv) and python_merge.py into DIR;
//   build/release/bench/bench_docs_compare_merge mala DIR
//     merges DIR's input into DIR/nossa, for whole-process timings beside
//     `cd DIR && /usr/bin/python3 python_merge.py python`.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "docs/compare/document_comparison.hpp"
#include "docs/mailmerge/merge_output.hpp"
#include "docs/tests/interop/interop_support.hpp"
#include "docs/tests/interop/merge_template_script.hpp"

namespace docs = ondrel::docs;
namespace fs = std::filesystem;

namespace {

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void spill(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

double best_command_ms(int iterations, const std::string& command) {
    return ondrel::bench::best_ms(iterations, [&] {
        if (std::system(command.c_str()) == -1) std::fprintf(stderr, "falhou: %s\n", command.c_str());
    });
}

std::string paragraph_text(std::size_t index, std::size_t words, bool edited) {
    std::string text;
    for (std::size_t w = 0; w < words; ++w) {
        if (w > 0) text += ' ';
        text += (edited && w == words / 2) ? "alterada" : "palavra" + std::to_string((index * 7 + w) % 9973);
    }
    return text;
}

docs::Block paragraph(std::string text) {
    docs::Paragraph paragraph;
    paragraph.runs.emplace_back().text = std::move(text);
    return docs::Block{std::move(paragraph)};
}

void long_paragraph_pair() {
    const long before = peak_rss_kib();
    std::vector<docs::Block> base = {paragraph(paragraph_text(1, 50'000, false))};
    std::vector<docs::Block> revised = {paragraph(paragraph_text(1, 50'000, true))};
    const long inputs = peak_rss_kib();
    const docs::compare::RevisionStamp stamp{"Comparação", "2026-01-01T00:00:00Z"};
    std::size_t runs = 0;
    const double ms = ondrel::bench::best_ms(1, [&] {
        const auto body = docs::compare::build_comparison_document(base, revised, stamp);
        runs = std::get<docs::Paragraph>(body.front().value).runs.size();
    });
    std::printf("50.000 palavras x 2: %.1f ms, %zu corridas, memoria extra %.1f MB (entradas %.1f MB)\n", ms, runs,
                static_cast<double>(peak_rss_kib() - inputs) / 1024.0,
                static_cast<double>(inputs - before) / 1024.0);
}

void ten_thousand_paragraphs(int iterations, const fs::path& dir) {
    std::vector<docs::Block> base;
    std::vector<docs::Block> revised;
    std::string base_dump;
    std::string revised_dump;
    for (std::size_t p = 0; p < 10'000; ++p) {
        const std::string before = paragraph_text(p, 12, false);
        const std::string after = paragraph_text(p, 12, p % 100 == 37);
        base.push_back(paragraph(before));
        revised.push_back(paragraph(after));
        base_dump += before + '\n';
        revised_dump += after + '\n';
    }
    spill(dir / "base.txt", base_dump);
    spill(dir / "revisto.txt", revised_dump);
    const docs::compare::RevisionStamp stamp{"Comparação", std::nullopt};
    std::size_t blocks = 0;
    const double ours = ondrel::bench::best_ms(iterations, [&] {
        blocks = docs::compare::build_comparison_document(base, revised, stamp).size();
    });
    const double git = best_command_ms(iterations, "git diff --no-index --word-diff=porcelain " +
                                                       (dir / "base.txt").string() + " " +
                                                       (dir / "revisto.txt").string() + " > /dev/null");
    std::printf("10.000 paragrafos, 1%% editados: %.1f ms (%zu blocos); git diff --word-diff %.1f ms; razao %.2f\n", ours,
                blocks, git, ours / git);
}

// The rows of the merge, after the template of the interop test.
constexpr std::string_view kMergeRows = R"PY(
with open('dados.csv', 'w', encoding='utf-8', newline='') as f:
    w = csv.writer(f)
    w.writerow(['nome', 'cidade'])
    for i in range(1000):
        w.writerow([f'Cliente {i}', f'Cidade {i}'])
)PY";

// The same replacement run by run, and the save, in python-docx.
constexpr const char* kPythonMerge = R"PY(
import csv, docx, os, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def fill(paragraphs, row):
    for p in paragraphs:
        for r in p.runs:
            if '{{' in r.text:
                text = r.text
                for k, v in row.items():
                    text = text.replace('{{' + k + '}}', v)
                r.text = text
for row in csv.DictReader(open('dados.csv', encoding='utf-8', newline='')):
    d = docx.Document('modelo.docx')
    fill(d.paragraphs, row)
    for t in d.tables:
        for r in t.rows:
            for c in r.cells:
                fill(c.paragraphs, row)
    for s in d.sections:
        fill(s.header.paragraphs, row)
        fill(s.footer.paragraphs, row)
    d.save(os.path.join(out, row['nome'] + '.docx'))
)PY";

bool write_merge_input(const fs::path& dir) {
    spill(dir / "entrada.py", std::string(docs::interop::kPixelPngScript) + std::string(docs::interop::kMergeTemplateScript) +
                                  std::string(kMergeRows));
    spill(dir / "python_merge.py", kPythonMerge);
    if (std::system(("cd " + dir.string() + " && /usr/bin/python3 entrada.py").c_str()) == 0) return true;
    std::fprintf(stderr, "python-docx indisponivel\n");
    return false;
}

void thousand_merge_rows(int iterations, const fs::path& dir) {
    if (!write_merge_input(dir)) return;
    const std::string in_dir = "cd " + dir.string() + " && ";
    std::size_t files = 0;
    const double ours = ondrel::bench::best_ms(iterations, [&] {
        auto written = docs::mailmerge::run_mail_merge(
            {(dir / "modelo.docx").string(), (dir / "dados.csv").string(), (dir / "nossa").string(), std::nullopt});
        files = written ? written->size() : 0;
    });
    const double python = best_command_ms(iterations, in_dir + "/usr/bin/python3 python_merge.py python");
    std::printf("mala direta 1.000 linhas: %.1f ms (%zu arquivos); python-docx %.1f ms; %.1fx mais rapido\n", ours, files,
                python, python / ours);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "entrada") return write_merge_input(argv[2]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "mala") {
        const fs::path dir = argv[2];
        auto written = docs::mailmerge::run_mail_merge(
            {(dir / "modelo.docx").string(), (dir / "dados.csv").string(), (dir / "nossa").string(), std::nullopt});
        if (!written) std::fprintf(stderr, "%s\n", written.error().c_str());
        return written ? 0 : 1;
    }
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path dir = fs::temp_directory_path() / "ondrel_bench_compare_merge";
    fs::remove_all(dir);
    fs::create_directories(dir);
    long_paragraph_pair();
    ten_thousand_paragraphs(iterations, dir);
    thousand_merge_rows(iterations, dir);
    fs::remove_all(dir);
    return 0;
}
