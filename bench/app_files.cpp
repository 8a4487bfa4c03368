// The application's own files: the newest log lines and their count over a month of daily log
// files, and one autosave of a document package (write through a temporary file, prune, list).
//   bench_app_files [--benchmark_filter=...]
// Runs in a fresh folder under the system's temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "src/atualizacao/linhas_dos_logs.hpp"
#include "src/autosave.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ondrel::app;

fs::path fresh_dir() {
    std::string pattern = (fs::temp_directory_path() / "ondrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

// 30 daily files of about 4 MiB each, lines as the log writes them.
struct LogFolder {
    LogFolder() {
        for (int day = 1; day <= 30; ++day) {
            std::string text;
            for (int i = 0; text.size() < (4u << 20); ++i) {
                text += "2026-11-" + std::to_string(day) + "T10:00:00.000000Z  INFO ondrel_lib::commands::shell: "
                        "comando atendido comando=list_recent linha=" + std::to_string(i) + "\n";
            }
            char name[32];
            std::snprintf(name, sizeof name, "ondrel.log.2026-11-%02d", day);
            std::ofstream(dir / name, std::ios::binary) << text;
        }
    }
    ~LogFolder() { fs::remove_all(dir); }
    fs::path dir = fresh_dir();
};

LogFolder& logs() {
    static LogFolder folder;
    return folder;
}

void BM_RecentLogLines(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const fs::path& dir = logs().dir;  // made before the timing
    for (auto _ : state) {
        auto lines = atualizacao::ler_linhas_recentes_dos_logs(dir, n);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_RecentLogLines)->Arg(500)->Arg(0)->Unit(benchmark::kMillisecond);

// For comparison: every file read whole, every line kept, then the last n.
void BM_RecentLogLinesReadingEverything(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const fs::path& dir = logs().dir;
    for (auto _ : state) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> lines;
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
        }
        if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_RecentLogLinesReadingEverything)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CountLogLines(benchmark::State& state) {
    const fs::path& dir = logs().dir;
    for (auto _ : state) benchmark::DoNotOptimize(atualizacao::contar_linhas_dos_logs(dir));
}
BENCHMARK(BM_CountLogLines)->Unit(benchmark::kMillisecond);

void BM_AutosaveOfAPackage(benchmark::State& state) {
    const fs::path dir = fresh_dir();
    const std::string package(static_cast<std::size_t>(state.range(0)), 'P');
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(package.data()), package.size());
    std::uint64_t ts = 1;
    for (auto _ : state) {
        auto written = autosave::save_autosave(dir, "docs", "/docs/Relatorio.docx", "main", ts++, bytes, std::nullopt);
        if (!written) state.SkipWithError(written.error().c_str());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_AutosaveOfAPackage)->Arg(64 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
