// Queries over a sheet: run_query over a 1,000,000 x 10 sheet (two text keys, eight number
// columns) grouped by the two keys with SUM, AVG and COUNT; the time to load the sheet and to run
// the query, the peak resident memory, and how fast a cancel ends a run while the sheet loads
// and inside an endless recursive query. A small program, not a Google Benchmark: each figure is
// one long operation.
//
//   bench_sheet_query               our figures
//   bench_sheet_query --query       builds the sheet and runs the grouped query once (for a
//                                   whole-process timing beside another program)
//   bench_sheet_query --csv PATH    writes the same data as CSV for the other program and exits
//
// The other program's command (same data, same query):
//   sqlite3 :memory: -cmd "CREATE TABLE Dados(k1, k2, v1 NUMERIC, ..., v8 NUMERIC)"
//           -cmd ".import --csv --skip 1 PATH Dados" "<the query>"
#include "sheets/consulta/mod.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::consulta;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kRows = 1'000'000;
constexpr const char* kQuery =
    "SELECT k1, k2, SUM(v1), AVG(v2), COUNT(v3) FROM Dados GROUP BY k1, k2 ORDER BY k1, k2";

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::uint64_t peak_rss_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

// Row r: keys "r<r % 20>" and "v<r % 50>", then eight numbers, every other one fractional.
std::string key1(std::uint64_t r) { return "r" + std::to_string(r % 20); }
std::string key2(std::uint64_t r) { return "v" + std::to_string((r / 3) % 50); }
double number(std::uint64_t r, int c) { return static_cast<double>((r * 7 + static_cast<std::uint64_t>(c) * 13) % 1000) / (c % 2 ? 4.0 : 1.0); }

Workbook workbook() {
    Sheet s;
    s.name = "Dados";
    s.rows_loaded = true;
    auto& rows = s.rows.make_mut();
    rows.resize(kRows + 1);
    const char* header[] = {"k1", "k2", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"};
    for (const char* h : header) rows[0].cells.emplace_back(CellValue::string(h));
    for (std::uint64_t r = 0; r < kRows; ++r) {
        auto& cells = rows[r + 1].cells;
        cells.reserve(10);
        cells.emplace_back(CellValue::string(key1(r)));
        cells.emplace_back(CellValue::string(key2(r)));
        for (int c = 0; c < 8; ++c) cells.emplace_back(CellValue::number(number(r, c)));
    }
    Workbook wb;
    wb.sheets.push_back(std::move(s));
    return wb;
}

int write_csv(const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return 1;
    std::fputs("k1,k2,v1,v2,v3,v4,v5,v6,v7,v8\n", f);
    for (std::uint64_t r = 0; r < kRows; ++r) {
        std::fprintf(f, "%s,%s", key1(r).c_str(), key2(r).c_str());
        for (int c = 0; c < 8; ++c) std::fprintf(f, ",%.17g", number(r, c));
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

// Raises the cancel flag once `ready` holds, and returns how long the run took to end after it.
template <class Ready>
double cancel_latency(const Workbook& wb, const char* sql, Ready ready) {
    ControleDaConsulta controle;
    Clock::time_point raised;
    std::thread canceller([&] {
        while (!ready(controle)) std::this_thread::sleep_for(std::chrono::microseconds(100));
        raised = Clock::now();
        controle.cancelar->store(true);
    });
    const auto result = run_query(wb, sql, {}, controle);
    const auto ended = Clock::now();
    canceller.join();
    if (result || result.error().codigo() != "cancelada") std::printf("  (the run did not end as cancelled)\n");
    return std::chrono::duration<double, std::milli>(ended - raised).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--csv") == 0) return write_csv(argv[2]);
    auto start = Clock::now();
    const Workbook wb = workbook();
    const double build_ms = ms_since(start);
    if (argc == 2 && std::strcmp(argv[1], "--query") == 0) {
        const auto r = run_query(wb, kQuery, {}, ControleDaConsulta{});
        return r && r->total_de_linhas > 0 ? 0 : 1;
    }
    std::printf("sheet of %llu x 10 built in %.0f ms\n", static_cast<unsigned long long>(kRows), build_ms);

    start = Clock::now();
    const auto load_only = run_query(wb, "SELECT 1 FROM Dados LIMIT 0", {}, ControleDaConsulta{});
    const double load_ms = ms_since(start);
    if (!load_only) return 1;
    start = Clock::now();
    const auto grouped = run_query(wb, kQuery, {}, ControleDaConsulta{});
    const double total_ms = ms_since(start);
    if (!grouped) {
        std::printf("query failed: %.*s\n", static_cast<int>(grouped.error().codigo().size()), grouped.error().codigo().data());
        return 1;
    }
    std::printf("load %.0f ms, grouped query %.0f ms (run_query in all %.0f ms, %llu groups)\n", load_ms,
                total_ms - load_ms, total_ms, static_cast<unsigned long long>(grouped->total_de_linhas));
    std::printf("peak RSS %.0f MiB\n", static_cast<double>(peak_rss_bytes()) / (1024.0 * 1024.0));

    const double while_loading = cancel_latency(wb, kQuery, [](const ControleDaConsulta& c) {
        return c.progresso->load() >= kRows / 2;
    });
    const auto begun = Clock::now();
    const double in_cte = cancel_latency(wb, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                             "SELECT COUNT(*) FROM c",
                                         [&](const ControleDaConsulta&) { return ms_since(begun) >= 200; });
    std::printf("cancel latency: %.2f ms while loading, %.2f ms in an endless recursive query\n", while_loading,
                in_cte);
    return 0;
}
