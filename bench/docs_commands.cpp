// Whole-process timings of the word processor's open and save commands beside python-docx doing
// the same job in the same run, on a document of about 200 pages:
//   /usr/bin/python3 bench/docs_wml_make_200_pages.py /tmp/p200.docx
//   build/release/bench/bench_docs_commands /tmp/p200.docx [RUNS]
// open: `lumaro invoke open_docx` (the JSON answer written out included) against python-docx's
// Document(path). save: one headless session answering save_docx with the opened model against
// python-docx loading and saving the file; python-docx's save alone, timed inside Python, is
// printed too. Each figure is the best of RUNS (default 5).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/best_time.hpp"
#include "serde/json.hpp"

namespace {

namespace fs = std::filesystem;

std::string quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "falhou: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_docs_commands DOCUMENTO.docx [EXECUÇÕES]\n");
        return 2;
    }
    const fs::path document = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path lumaro = fs::canonical(fs::path(argv[0]).parent_path() / ".." / "src" / "lumaro");
    const fs::path work = fs::temp_directory_path() / "ondrel-bench-docs-commands";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string env = "XDG_DATA_HOME=" + quote((work / "xdg").string()) + " HOME=" + quote(work.string()) + " ";
    const std::string doc = quote(document.string());

    const std::string path_json = ondrel::serde::to_json_text(ondrel::serde::Json(document.string()));
    const std::string open_cmd = env + quote(lumaro.string()) + " invoke open_docx " +
                                 quote("{\"path\":" + path_json + "}") + " > " + quote((work / "aberto.json").string());
    const std::string py_open = "/usr/bin/python3 -c 'import sys, docx; docx.Document(sys.argv[1])' " + doc;
    run(open_cmd);  // warm-up, and the model for the save
    const double ours_open = ondrel::bench::best_ms(runs, [&] { run(open_cmd); });
    const double theirs_open = ondrel::bench::best_ms(runs, [&] { run(py_open); });

    const std::string model = read_all(work / "aberto.json");
    {
        std::ofstream session(work / "salvar.jsonl", std::ios::binary);
        session << R"({"type":"invoke","id":"s","command":"save_docx","args":{"path":)"
                << ondrel::serde::to_json_text(ondrel::serde::Json((work / "salvo.docx").string())) << R"(,"source":)"
                << path_json << R"(,"document":)" << model << "}}\n";
    }
    const std::string save_cmd = env + quote(lumaro.string()) + " < " + quote((work / "salvar.jsonl").string()) +
                                 " > /dev/null";
    const std::string py_save = "/usr/bin/python3 -c 'import sys, docx; docx.Document(sys.argv[1]).save(sys.argv[2])' " +
                                doc + " " + quote((work / "py.docx").string());
    run(save_cmd);
    const double ours_save = ondrel::bench::best_ms(runs, [&] { run(save_cmd); });
    const double theirs_save = ondrel::bench::best_ms(runs, [&] { run(py_save); });
    run("/usr/bin/python3 -c 'import sys, time, docx\nd = docx.Document(sys.argv[1])\nbest = 1e9\n"
        "for _ in range(" + std::to_string(runs) + "):\n    t = time.perf_counter(); d.save(sys.argv[2]); "
        "best = min(best, time.perf_counter() - t)\nprint(f\"python-docx save() sozinho: {best * 1000:.1f} ms\")' " +
        doc + " " + quote((work / "py.docx").string()));

    std::printf("open_docx (lumaro invoke, JSON incluído): %.1f ms; python-docx Document(): %.1f ms; razão %.2fx\n",
                ours_open, theirs_open, theirs_open / ours_open);
    std::printf("save_docx (sessão headless): %.1f ms; python-docx carregar+salvar: %.1f ms; razão %.2fx\n", ours_save,
                theirs_save, theirs_save / ours_save);
    std::printf("modelo JSON: %zu bytes\n", model.size());
    fs::remove_all(work);
    return 0;
}
