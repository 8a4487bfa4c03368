// The word-processor save path, timed in-process.
//
// Mode write: the document of bench/docs_wml_make_200_pages.py (212 chapters of headings, mixed
// formatting, list items and a table every fourth chapter) as a model, written by the
// model-to-package writer, beside python-docx saving the same document in its own process
// (Debian's /usr/bin/python3; only d.save() is timed there, building the document is not). Then
// 50 pictures of about 1 MB each are added, the package is written again and one part of it is
// rewritten by the package rewrite, and every picture is checked to be copied, never recompressed.
//
// Mode save: the same document through the whole save pipeline (write_docx), best of the
// iterations beside python-docx's save, then one traced run: the time of each stage and whether
// it rewrote the package. The package goes to OUT.docx.
//
//   build/release/bench/bench_docx_pipeline write [iterations]
//   build/release/bench/bench_docx_pipeline write-text [iterations]   (without the pictures)
//   build/release/bench/bench_docx_pipeline save OUT.docx [iterations]
//   build/release/bench/bench_docx_pipeline save-settings OUT.docx [iterations]
// save-settings gives the document a new protection password, hyphenation, even-and-odd headers,
// a page colour, a watermark, two columns and a landscape final section, and prints the share of
// the settings and section stages in the traced run.
//
// Mode read: parse_docx of a file (block counts by kind and the fidelity warnings), beside
// python-docx's Document(path) of the same file in the same run. Without a file, the document of
// bench/docs_wml_make_200_pages.py at one and at ten times its length, with how the time grows.
// Mode roundtrip: parse_docx of IN.docx, then the save pipeline into OUT.docx.
//
//   build/release/bench/bench_docx_pipeline read [IN.docx] [iterations]
//   build/release/bench/bench_docx_pipeline roundtrip IN.docx OUT.docx
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/image/picture.hpp"
#include "docs/package/save_stage.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/writer/body_writer.hpp"
#include "docs/writer/writer_state.hpp"
#include "best_time.hpp"
#include "docs_bench_text.hpp"

namespace docs = ondrel::docs;

namespace {

// Builds the document with bench/docs_wml_make_200_pages.py itself, then times d.save() alone.
constexpr std::string_view kPythonSave = R"PY(
import runpy, sys, time
iterations = int(sys.argv[2])
sys.argv = [sys.argv[1], '/tmp/ondrel_bench_python_docx.docx']
d = runpy.run_path(sys.argv[0])['d']
best = None
for _ in range(iterations):
    start = time.perf_counter()
    d.save('/tmp/ondrel_bench_python_docx.docx')
    took = (time.perf_counter() - start) * 1000
    best = took if best is None else min(best, took)
print(f'{best:.3f}')
)PY";

using ondrel::bench::best_ms;
using ondrel::bench::sentence;

docs::Run run(std::string text) { return docs::Run{.text = std::move(text)}; }

docs::Document two_hundred_pages() {
    docs::Document d;
    for (std::size_t page = 0; page < 212; ++page) {
        d.blocks.push_back({docs::Heading{.level = static_cast<std::uint8_t>(page % 10 == 0 ? 1 : 2),
                                          .runs = {run("Capítulo " + std::to_string(page + 1))}}});
        for (std::size_t k = 0; k < 4; ++k) {
            docs::Paragraph p{.runs = {run(sentence(page + k, 40) + " "), run(sentence(page * 3 + k, 12)),
                                       run(" " + sentence(page * 5 + k, 30))}};
            p.runs[1].bold = true;
            p.runs[2].italic = k % 2 == 0;
            p.runs[2].size = 22;
            d.blocks.push_back({std::move(p)});
        }
        d.blocks.push_back({docs::List{.kind = docs::ListKind::Bullet, .items = {docs::ListItem{.runs = {run(sentence(page, 10))}}}}});
        d.blocks.push_back(
            {docs::List{.kind = docs::ListKind::Numbered, .items = {docs::ListItem{.runs = {run(sentence(page + 1, 10))}}}}});
        if (page % 4 == 0) {
            docs::Table table;
            for (int i = 0; i < 4; ++i) {
                docs::TableRow row;
                for (int j = 0; j < 4; ++j) {
                    docs::TableCell cell;
                    cell.blocks = {{docs::Paragraph{
                        .runs = {run(std::to_string(page) + "." + std::to_string(i) + "." + std::to_string(j))}}}};
                    row.cells.push_back(std::move(cell));
                }
                table.rows.push_back(std::move(row));
            }
            d.blocks.push_back({std::move(table)});
        }
    }
    return d;
}

// A PNG of noise of about 1 MB (noise does not compress), made from a BMP by the picture decoder.
std::string noise_png(std::uint32_t seed) {
    constexpr std::uint32_t side = 580;
    std::string bmp(54, '\0');
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    const std::uint32_t stride = (side * 3 + 3) / 4 * 4;
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54 + stride * side);
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    bmp[26] = 1;
    bmp[28] = 24;
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::uint32_t i = 0; i < stride * side; ++i) {
        x = x * 1664525u + 1013904223u;
        bmp.push_back(static_cast<char>(x >> 24));
    }
    return docs::picture_from_image_bytes(bmp).bytes;
}

std::string write_or_die(const docs::Document& document) {
    auto bytes = docs::writer::write_docx_base(document);
    (void)docs::writer::take_marker_tables();
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        std::exit(1);
    }
    return std::move(*bytes);
}

// python-docx saving the same document, best of `iterations`, in milliseconds (0 when it cannot run).
double python_docx_save_ms(int iterations) {
    const std::string script = "/tmp/ondrel_bench_python_docx.py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fwrite(kPythonSave.data(), 1, kPythonSave.size(), f);
        std::fclose(f);
    }
    double python = 0;
    if (FILE* p = popen(("/usr/bin/python3 " + script + " " ONDREL_SOURCE_DIR "/bench/docs_wml_make_200_pages.py " +
                             std::to_string(iterations))
                                .c_str(),
                            "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p) != nullptr) python = std::atof(line);
        pclose(p);
    }
    return python;
}

int write_mode(int iterations, bool with_pictures_too) {
    const docs::Document document = two_hundred_pages();
    std::string bytes;
    const double ours = best_ms(iterations, [&] { bytes = write_or_die(document); });

    const double python = python_docx_save_ms(iterations);
    std::printf("200 páginas: %zu bytes; escrever e empacotar: melhor %.2f ms; python-docx save: melhor %.2f ms; "
                "razão %.1fx\n",
                bytes.size(), ours, python, ours > 0 ? python / ours : 0.0);

    if (!with_pictures_too) return 0;
    docs::Document with_pictures = document;
    std::vector<std::string> originals;
    for (std::uint32_t i = 0; i < 50; ++i) {
        originals.push_back(noise_png(i));
        const std::string id = "docx_bench_" + std::to_string(i);
        docs::image_store_pin(id, originals.back());
        with_pictures.blocks.insert(with_pictures.blocks.begin() + static_cast<std::ptrdiff_t>(i * 20),
                                    {docs::Image{.source_path_in_zip = "word/media/foto" + std::to_string(i) + ".png",
                                                 .image_id = id, .width_emu = 5524500, .height_emu = 5524500}});
    }
    std::string pictured;
    const double with_media = best_ms(std::max(1, iterations / 4), [&] { pictured = write_or_die(with_pictures); });
    std::string patched;
    const double patch = best_ms(iterations, [&] {
        patched = docs::patch_zip_entry(pictured, docs::exact_entry("word/document.xml"),
                                        [](std::string_view xml) -> std::optional<std::string> {
                                            return std::string(xml) + "<!-- -->";
                                        })
                      .value();
    });
    const auto before = ondrel::zip::Archive::open_view(pictured).value();
    const auto after = ondrel::zip::Archive::open_view(patched).value();
    std::size_t media = 0;
    std::size_t intact = 0;
    for (std::size_t i = 0; i < before.entries().size(); ++i) {
        const auto& e = before.entries()[i];
        if (!e.name.starts_with("word/media/")) continue;
        ++media;
        const auto j = after.find(e.name);
        const bool stored = e.method == 0 && e.compressed_size == e.uncompressed_size;
        const bool same_original =
            std::find(originals.begin(), originals.end(), before.read_up_to(i, 1ull << 30).value().bytes) != originals.end();
        if (stored && same_original && j && after.raw_data(*j).value().bytes() == before.raw_data(i).value().bytes()) {
            ++intact;
        }
    }
    std::printf("com 50 imagens (%zu bytes): escrever %.2f ms; reescrever word/document.xml %.2f ms; "
                "imagens guardadas sem recompressão: %zu de %zu\n",
                pictured.size(), with_media, patch, intact, media);
    return intact == media && media == 50 ? 0 : 1;
}

// The settings and section stages, for their share of a save.
bool is_settings_stage(std::string_view label) {
    for (const std::string_view prefix : {"10 ", "11 ", "11b ", "12 ", "22 ", "24 "}) {
        if (label.starts_with(prefix)) return true;
    }
    return false;
}

docs::Document with_settings(docs::Document d) {
    d.protection = docs::DocumentProtection{.edit = docs::ProtectionEdit::ReadOnly, .enforced = true, .raw_attrs = "",
                                            .set_password = "segredo"};
    d.hyphenation = docs::DocumentHyphenation{true, 357, false, true, false};
    d.even_and_odd_headers = true;
    d.page_background = "FFCC00";
    d.watermark = "RASCUNHO";
    d.columns = 2;
    docs::Section last;
    last.properties.page_size = {16838, 11906};
    last.properties.orientation = docs::PageOrientation::Landscape;
    last.properties.columns = 2;
    d.sections = {last};
    return d;
}

int save_mode(const char* out_path, int iterations, bool settings) {
    const docs::Document document = settings ? with_settings(two_hundred_pages()) : two_hundred_pages();
    const auto save = [&] {
        auto bytes = docs::api::write_docx(document, std::nullopt, nullptr);
        if (!bytes) {
            std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
            std::exit(1);
        }
        return std::move(*bytes);
    };
    std::string bytes;
    const double ours = best_ms(iterations, [&] { bytes = save(); });
    const double python = python_docx_save_ms(iterations);
    if (FILE* f = std::fopen(out_path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::printf("200 páginas pelo pipeline de save: %zu bytes; melhor %.2f ms; python-docx save: melhor %.2f ms; "
                "razão %.1fx\n",
                bytes.size(), ours, python, ours > 0 ? python / ours : 0.0);

    // Timings from a run without kept packages; the rewrite flags from a second run that keeps them.
    const auto start = std::chrono::steady_clock::now();
    docs::open_save_stage_table(false);
    (void)save();
    const auto timed = docs::close_save_stage_table();
    docs::open_save_stage_table(true);
    (void)save();
    const auto kept = docs::close_save_stage_table();
    const double total = std::chrono::duration<double, std::milli>(timed.back().at - start).count();
    double idle = 0;
    double settings_ms = 0;
    auto previous = start;
    for (std::size_t i = 0; i < timed.size(); ++i) {
        const double ms = std::chrono::duration<double, std::milli>(timed[i].at - previous).count();
        previous = timed[i].at;
        const bool rewrote = i == 0 || kept[i].package != kept[i - 1].package;
        if (!rewrote) idle += ms;
        if (is_settings_stage(timed[i].label)) settings_ms += ms;
        std::printf("  %-42s %9.3f ms  %s\n", timed[i].label.c_str(), ms, rewrote ? "reescreveu" : "-");
    }
    std::printf("total %.2f ms; etapas sem efeito: %.3f ms (%.2f%%)\n", total, idle, total > 0 ? 100 * idle / total : 0.0);
    std::printf("etapas de configurações e seção (10, 11, 11b, 12, 22, 24): %.3f ms (%.2f%%)\n", settings_ms,
                total > 0 ? 100 * settings_ms / total : 0.0);
    return 0;
}

std::string read_whole(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// python-docx opening the file, best of `iterations`, in milliseconds (0 when it cannot run).
double python_docx_open_ms(const std::string& path, int iterations) {
    const std::string command = "/usr/bin/python3 -c \"import sys, time, docx\nbest = None\nfor _ in range(" +
                                std::to_string(iterations) +
                                "):\n    s = time.perf_counter(); docx.Document(sys.argv[1]); t = (time.perf_counter() - s) * "
                                "1000\n    best = t if best is None else min(best, t)\nprint(f'{best:.3f}')\" '" +
                                path + "'";
    double python = 0;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p) != nullptr) python = std::atof(line);
        pclose(p);
    }
    return python;
}

docs::reader::ParsedDocx parse_or_die(std::string_view bytes) {
    auto parsed = docs::reader::parse_docx(bytes);
    if (!parsed) {
        std::fprintf(stderr, "falha ao parsear .docx: %s\n", parsed.error().c_str());
        std::exit(1);
    }
    return std::move(*parsed);
}

// Reads one file: best time beside python-docx's; returns our time.
double read_file_timed(const std::string& path, int iterations) {
    const std::string bytes = read_whole(path);
    ondrel::FidelityScope scope;
    docs::reader::ParsedDocx parsed = parse_or_die(bytes);
    const auto warnings = scope.take_fidelity_report();
    std::size_t counts[std::size(docs::kBlockTags)] = {};
    for (const docs::Block& block : parsed.document.blocks) ++counts[block.value.index()];
    std::printf("%s: %zu bytes, %zu blocos (", path.c_str(), bytes.size(), parsed.document.blocks.size());
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        if (counts[i] > 0) std::printf(" %s=%zu", std::string(docs::kBlockTags[i]).c_str(), counts[i]);
    }
    std::printf(" ), %zu imagens, %zu avisos de fidelidade\n", parsed.media_bytes.size(), warnings.size());
    for (const auto& warning : warnings) std::printf("  aviso %s: %s\n", warning.kind.c_str(), warning.detail.c_str());

    const double ours = best_ms(iterations, [&] { (void)parse_or_die(bytes); });
    const double python = python_docx_open_ms(path, iterations);
    std::printf("  parse_docx: melhor %.2f ms; python-docx Document(): melhor %.2f ms; razão %.1fx\n", ours, python,
                ours > 0 ? python / ours : 0.0);
    return ours;
}

int read_mode(const char* path, int iterations) {
    if (path != nullptr) {
        (void)read_file_timed(path, iterations);
        return 0;
    }
    const std::string one = "/tmp/ondrel_bench_read_1x.docx";
    const std::string ten = "/tmp/ondrel_bench_read_10x.docx";
    for (const auto& [out, times] : {std::pair{one, 1}, std::pair{ten, 10}}) {
        const std::string make = "/usr/bin/python3 " ONDREL_SOURCE_DIR "/bench/docs_wml_make_200_pages.py " + out + " " +
                                 std::to_string(times);
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "python-docx não gerou %s\n", out.c_str());
            return 1;
        }
    }
    const double small = read_file_timed(one, iterations);
    const double large = read_file_timed(ten, std::max(1, iterations / 4));
    std::printf("10x as páginas: %.1fx o tempo\n", small > 0 ? large / small : 0.0);
    return 0;
}

int roundtrip_mode(const char* in, const char* out) {
    const docs::reader::ParsedDocx parsed = parse_or_die(read_whole(in));
    for (const auto& [key, bytes] : parsed.media_bytes) docs::image_store_pin(key, bytes);
    auto saved = docs::api::write_docx(parsed.document, std::nullopt, nullptr);
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error().message().c_str());
        return 1;
    }
    if (FILE* f = std::fopen(out, "wb")) {
        std::fwrite(saved->data(), 1, saved->size(), f);
        std::fclose(f);
    }
    std::printf("%s: %zu blocos lidos; %s: %zu bytes\n", in, parsed.document.blocks.size(), out, saved->size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "write";
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    if (mode == "write") return write_mode(iterations, true);
    if (mode == "write-text") return write_mode(iterations, false);
    if (mode == "save" || mode == "save-settings") {
        if (argc < 3) {
            std::fprintf(stderr, "uso: bench_docx_pipeline save SAIDA.docx [iterações]\n");
            return 2;
        }
        return save_mode(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 10, mode == "save-settings");
    }
    if (mode == "read") {
        const bool has_file = argc > 2 && std::string_view(argv[2]).ends_with(".docx");
        const int read_iterations = argc > (has_file ? 3 : 2) ? std::max(1, std::atoi(argv[has_file ? 3 : 2])) : 10;
        return read_mode(has_file ? argv[2] : nullptr, read_iterations);
    }
    if (mode == "roundtrip") {
        if (argc < 4) {
            std::fprintf(stderr, "uso: bench_docx_pipeline roundtrip ENTRADA.docx SAIDA.docx\n");
            return 2;
        }
        return roundtrip_mode(argv[2], argv[3]);
    }
    std::fprintf(stderr, "modo desconhecido: %s (use write, write-text, save, save-settings, read ou roundtrip)\n", mode.c_str());
    return 2;
}
