// Opening the application database and writing recent documents.
//   bench_storage_database [--benchmark_filter=...]
// Runs in a fresh folder under the system's temporary folder (a real file, WAL, as the
// application uses it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/database.hpp"
#include "storage/recent_documents.hpp"

namespace {

using namespace ondrel::storage;

std::filesystem::path fresh_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void BM_OpenAndMigrateNewDatabase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = fresh_dir();
        state.ResumeTiming();
        auto db = open_database(dir / "dados");
        if (!db) state.SkipWithError(db.error().message().c_str());
        state.PauseTiming();
        { auto closed = std::move(db); }
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndMigrateNewDatabase)->Unit(benchmark::kMillisecond);

void BM_OpenUpToDateDatabase(benchmark::State& state) {
    const auto dir = fresh_dir();
    (void)open_database(dir);
    for (auto _ : state) {
        auto db = open_database(dir);
        if (!db) state.SkipWithError(db.error().message().c_str());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenUpToDateDatabase)->Unit(benchmark::kMillisecond);

// Each touch is its own statement and transaction, as an open or a save makes it.
void BM_TouchNewRecentDocument(benchmark::State& state) {
    const auto dir = fresh_dir();
    auto db = open_database(dir);
    std::int64_t n = 0;
    for (auto _ : state) {
        auto id = touch_recent_document(*db, "/home/ana/Documentos/relatorio-" + std::to_string(n++) + ".docx",
                                        RecentDocumentKind::Docx);
        if (!id) state.SkipWithError(id.error().message().c_str());
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TouchNewRecentDocument);

void BM_ListRecentDocuments(benchmark::State& state) {
    const auto dir = fresh_dir();
    auto db = open_database(dir);
    for (int i = 0; i < 5000; ++i) {
        (void)touch_recent_document(*db, "/d/doc-" + std::to_string(i) + ".docx", RecentDocumentKind::Docx);
    }
    for (auto _ : state) {
        auto list = list_recent_documents(*db, 50);
        benchmark::DoNotOptimize(list);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListRecentDocuments)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
