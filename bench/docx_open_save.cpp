// Opening and saving a .docx another program wrote, timed in one run beside two peers.
//
// The document is bench/docs_wml_make_200_pages.py's (about 200 pages, written by python-docx).
// Ours: open_docx of the file and write_docx of the opened document from its path (the whole
// save pipeline, preserved entries and header/footer stages included), best of the iterations.
// python-docx: Document(p).save(q) in its own process, best of the iterations, only the two
// calls timed. LibreOffice headless: one call converting N copies to .docx, minus one call
// converting an empty document (start-up), divided by N.
//
// Then the same document with 50 pictures of about 1 MB (noise, which does not compress) is
// opened and saved once with every stage's package kept: each picture entry of every stage after
// the base build must be the base build's raw bytes (copied, never deflated again), and the peak
// resident memory the open and save added is compared with the package size.
//
//   build/release/bench/bench_docx_open_save [iterations] [copies]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>

#include "core/zip/archive.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/save_stage.hpp"
#include "best_time.hpp"

namespace docs = ondrel::docs;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPythonOpenSave = R"PY(
import sys, time, docx
best = None
for _ in range(int(sys.argv[3])):
    start = time.perf_counter()
    docx.Document(sys.argv[1]).save(sys.argv[2])
    took = (time.perf_counter() - start) * 1000
    best = took if best is None else min(best, took)
print(f'{best:.3f}')
)PY";

// Adds 50 noise pictures of about 1 MB to the document named by argv[1], saved as argv[2].
constexpr std::string_view kAddPictures = R"PY(
import sys, os, struct, zlib, docx
from docx.shared import Inches
def noise_png(path, side=580):
    raw = b''.join(b'\x00' + os.urandom(side * 3) for _ in range(side))
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0))
                           + chunk(b'IDAT', zlib.compress(raw, 0)) + chunk(b'IEND', b''))
d = docx.Document(sys.argv[1])
paragraphs = d.paragraphs
for i in range(50):
    name = '/tmp/ondrel_open_save_noise%d.png' % i
    noise_png(name)
    paragraphs[i * 20].insert_paragraph_before().add_run().add_picture(name, width=Inches(2))
d.save(sys.argv[2])
)PY";

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// Words joined by single spaces (a command line; the parts carry their own quoting).
std::string words(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(out.empty() ? "" : " ").append(part);
    return out;
}

double python_output_ms(const std::string& command) {
    double ms = 0;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p) != nullptr) ms = std::atof(line);
        pclose(p);
    }
    return ms;
}

double wall_ms(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (run(command) != 0) return 0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string open_and_save(const fs::path& path) {
    docs::caches::clear_document_caches();
    auto opened = docs::api::open_docx(path, nullptr);
    if (!opened) {
        std::fprintf(stderr, "open_docx: %s\n", opened.error().message().c_str());
        std::exit(1);
    }
    auto saved = docs::api::write_docx(*opened, docs::caches::document_key(path), nullptr);
    if (!saved) {
        std::fprintf(stderr, "write_docx: %s\n", saved.error().message().c_str());
        std::exit(1);
    }
    return std::move(*saved);
}

long max_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Raw (compressed) bytes of every word/media/ entry.
std::map<std::string, std::string> media_raw(std::string_view package) {
    std::map<std::string, std::string> out;
    auto archive = ondrel::zip::Archive::open_view(package);
    if (!archive) return out;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const auto& entry = archive->entries()[i];
        if (entry.name.starts_with("word/media/")) out[entry.name] = std::string(archive->raw_data(i).value().bytes());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int copies = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const fs::path dir = fs::temp_directory_path() / "ondrel_bench_open_save";
    fs::remove_all(dir);
    fs::create_directories(dir / "lo-in");
    const fs::path source = dir / "200.docx";
    if (run(words({"/usr/bin/python3", ONDREL_SOURCE_DIR "/bench/docs_wml_make_200_pages.py", source.string()})) != 0) return 1;

    std::string saved;
    const double ours = ondrel::bench::best_ms(iterations, [&] { saved = open_and_save(source); });
    write_all(dir / "ours.docx", saved);
    // Where one save's time goes: the open, then each stage from the mark before it.
    {
        const auto begin = std::chrono::steady_clock::now();
        docs::caches::clear_document_caches();
        auto opened = docs::api::open_docx(source, nullptr).value();
        const auto opened_at = std::chrono::steady_clock::now();
        docs::open_save_stage_table();
        (void)docs::api::write_docx(opened, docs::caches::document_key(source), nullptr);
        const auto marks = docs::close_save_stage_table();
        std::printf("open_docx %.1f ms;", std::chrono::duration<double, std::milli>(opened_at - begin).count());
        auto previous = opened_at;
        for (const auto& mark : marks) {
            const double ms = std::chrono::duration<double, std::milli>(mark.at - previous).count();
            if (ms >= 2) std::printf(" %s %.1f ms;", mark.label.c_str(), ms);
            previous = mark.at;
        }
        std::printf("\n");
    }

    write_all(dir / "open_save.py", kPythonOpenSave);
    const double python = python_output_ms(words({"/usr/bin/python3", (dir / "open_save.py").string(), source.string(),
                                                  (dir / "python.docx").string(), std::to_string(iterations)}));

    // LibreOffice: N copies in one start, minus one start converting an empty document.
    const std::string profile = std::string("-env:UserInstallation=file://").append((dir / "lo-profile").string());
    const std::string soffice = words({"soffice", profile, "--headless --norestore --convert-to docx:\"MS Word 2007 XML\""});
    const std::string empty_doc = (dir / "vazio.docx").string();
    run(std::string("/usr/bin/python3 -c \"import docx; docx.Document().save('").append(empty_doc).append("')\""));
    run(words({soffice, "--outdir", (dir / "lo-warm").string(), empty_doc, ">/dev/null 2>&1"}));
    std::string list;
    for (int i = 0; i < copies; ++i) {
        const fs::path copy = dir / "lo-in" / std::string("c").append(std::to_string(i)).append(".docx");
        fs::copy_file(source, copy);
        list = words({list, copy.string()});
    }
    const double empty = wall_ms(words({soffice, "--outdir", (dir / "lo-empty").string(), empty_doc, ">/dev/null 2>&1"}));
    const double batch = wall_ms(words({soffice, "--outdir", (dir / "lo-out").string(), list, ">/dev/null 2>&1"}));
    const double libreoffice = batch > empty ? (batch - empty) / copies : 0;

    std::printf("abrir e salvar %zu bytes (200 páginas): nosso melhor %.1f ms; python-docx %.1f ms (%.1fx); "
                "LibreOffice %.1f ms por documento (%d cópias, %.0f ms menos %.0f ms de partida) (%.1fx)\n",
                read_all(source).size(), ours, python, ours > 0 ? python / ours : 0.0, libreoffice, copies, batch, empty,
                ours > 0 ? libreoffice / ours : 0.0);

    // 50 pictures of 1 MB: every stage after the base build copies them raw.
    const fs::path pictured = dir / "fotos.docx";
    write_all(dir / "add_pictures.py", kAddPictures);
    if (run(words({"/usr/bin/python3", (dir / "add_pictures.py").string(), source.string(), pictured.string()})) != 0) {
        return 1;
    }
    const std::size_t package_size = read_all(pictured).size();
    // Memory and time of a plain open and save first (the peak only grows), then a traced one that
    // keeps every stage's package.
    const long rss_before = max_rss_kib();
    const auto start = std::chrono::steady_clock::now();
    (void)open_and_save(pictured);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long rss_after = max_rss_kib();
    docs::open_save_stage_table(true);
    (void)open_and_save(pictured);
    const auto marks = docs::close_save_stage_table();
    std::size_t rewritten = 0;
    std::string rewriting_stages;
    const auto base = media_raw(marks.front().package);
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const auto media = media_raw(marks[i].package);
        std::size_t changed = 0;
        for (const auto& [name, raw] : base) {
            // A stage may rename a picture back to its source name; it is the same raw copy.
            const bool kept = std::any_of(media.begin(), media.end(), [&](const auto& m) { return m.second == raw; });
            if (!kept) ++changed;
        }
        if (changed > 0) {
            rewritten += changed;
            rewriting_stages += " " + marks[i].label;
        }
    }
    std::printf("com 50 imagens (%zu bytes, %zu imagens): abrir e salvar %.1f ms; imagens recomprimidas por algum estágio: "
                "%zu%s; pico de memória acrescido %.1f MiB = %.2fx o pacote\n",
                package_size, base.size(), took, rewritten, rewriting_stages.c_str(),
                static_cast<double>(rss_after - rss_before) / 1024.0,
                static_cast<double>(rss_after - rss_before) * 1024.0 / static_cast<double>(package_size));
    return rewritten == 0 && base.size() == 50 ? 0 : 1;
}
