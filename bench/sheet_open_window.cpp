// Windows of cells read from the workbook cache, in one process, the way read_sheet_window answers
// them (window, format table, JSON text):
//
//   bench_sheet_open_window windows DIR   1,000 x 50 windows at the top, middle and end of sheets
//                                         of 10k, 100k and 1M cells; best of 20 each
//   bench_sheet_open_window freeze DIR    window reads of one workbook while an insert freezes
//                                         eight others of 1M cells: the slowest read and the insert
//
// Files come from bench/sheet_open_window_make.py (openpyxl). The whole-process open of
// million.xlsx is timed from outside, with `lumaro invoke open_xlsx`.
#include "best_time.hpp"

#include "serde/serde.hpp"
#include "src/commands/sheets/cell_readers.hpp"
#include "src/commands/sheets/open_services.hpp"
#include "storage/database.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace ondrel;
using app::sheets_cache::CacheKind;
using app::sheets_cache::WindowRequest;
using app::sheets_cache::WorkbookCache;

struct Sized {
    const char* file;
    const char* label;
    std::uint32_t rows;
};
constexpr Sized kSizes[] = {{"cells10k.xlsx", "10k", 1'000}, {"cells100k.xlsx", "100k", 10'000}, {"cells1m.xlsx", "1M", 100'000}};

std::size_t window_json_bytes(WorkbookCache& cache, const std::string& path, std::uint32_t row0) {
    auto window = app::sheets_cache::read_sheet_window_from_cache(cache, path, 0, WindowRequest{row0, 0, 1'000, 50}, false);
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().c_str());
        std::exit(1);
    }
    return serde::to_json(*window).size();
}

int windows(const std::string& dir, storage::sqlite::Connection& db) {
    WorkbookCache cache;
    double smallest = 1e300;
    double largest = 0;
    for (const Sized& size : kSizes) {
        const std::string path = dir + "/" + size.file;
        if (auto opened = app::sheets_cache::open_xlsx_into_cache(path, db, cache); !opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return 1;
        }
        const std::pair<const char*, std::uint32_t> places[] = {
            {"top", 0}, {"middle", size.rows / 2 - 500}, {"end", size.rows - 1'000}};
        for (const auto& [place, row0] : places) {
            std::size_t bytes = 0;
            const double ms = bench::best_ms(20, [&] { bytes = window_json_bytes(cache, path, row0); });
            std::printf("%-5s %-6s row0 %-6u %8.3f ms  %zu bytes\n", size.label, place, row0, ms, bytes);
            smallest = std::min(smallest, ms);
            largest = std::max(largest, ms);
        }
    }
    std::printf("slowest / fastest window: %.2fx\n", largest / smallest);
    return 0;
}

int freeze(const std::string& dir, storage::sqlite::Connection& db) {
    WorkbookCache cache;
    auto big = app::sheets_cache::open_xlsx_into_cache(dir + "/cells1m.xlsx", db, cache);
    const std::string small = dir + "/cells10k.xlsx";
    if (!big || !app::sheets_cache::open_xlsx_into_cache(small, db, cache)) return 1;
    for (int i = 1; i <= 7; ++i) cache.insert(CacheKind::hot, "copia" + std::to_string(i), *big);

    std::atomic<bool> done{false};
    double slowest = 0;
    int reads = 0;
    std::thread reader([&] {
        while (!done.load()) {
            const auto start = std::chrono::steady_clock::now();
            window_json_bytes(cache, small, 0);
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++reads;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    cache.insert(CacheKind::hot, "nona", *big);  // the ninth workbook: every idle one goes cold
    const double insert_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    reader.join();
    const auto cold = cache.with_inner([](app::sheets_cache::CacheInner& inner) { return inner.cold_workbooks.size(); });
    std::printf("insert that froze %zu workbooks: %.1f ms; %d window reads meanwhile, slowest %.1f ms\n", cold,
                insert_ms, reads, slowest);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s windows|freeze PASTA\n", argv[0]);
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-janelas-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    auto db = storage::open_database(pattern);
    if (!db) return 1;
    const std::string mode = argv[1];
    const int status = mode == "freeze" ? freeze(argv[2], *db) : windows(argv[2], *db);
    std::filesystem::remove_all(pattern);
    return status;
}
