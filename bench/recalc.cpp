// Recalculation: graph build time and memory per formula, full recalculation on 1, 2, 4 and 8
// threads, on 1,000,000 formulas in 10 levels (100,000 rows x 10 columns, each reading the column
// before and a short SUM) and on a 100,000-cell chain; then the latency of an edit whose
// closure is 1,000 cells on workbooks of 10k, 100k and 1M formulas, the other sheet passed as
// unchanged. A small program, not a Google Benchmark: each figure is one long operation.
//
//   bench_recalc                 our figures
//   bench_recalc --edits         the edit latencies alone
//   bench_recalc --xlsx PATH     also writes the 1M-formula workbook through openpyxl (Debian's
//                                python3) for the other programs, timed from outside
#include "sheets/api/construction.hpp"
#include "sheets/formula/dependency/full_recalc.hpp"
#include "sheets/formula/dependency/graph.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "sheets/model/a1.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula::dependency;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::uint64_t rss_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

// Column A holds numbers; each of the next `levels` columns reads the column before it, in the
// same row and in a SUM over that row and the two below.
std::string level_formula(std::uint64_t col, std::uint64_t row) {
    const std::string prev = column_letters(col - 1);
    const std::string r = std::to_string(row + 1);
    return prev + r + "+SUM(" + prev + r + ":" + prev + std::to_string(row + 3) + ")";
}

Sheet levels_sheet(std::string name, std::uint64_t rows, std::uint64_t levels) {
    Sheet s = new_sheet(name);
    s.rows_loaded = true;
    auto& out = s.rows.make_mut();
    out.resize(rows);
    for (std::uint64_t r = 0; r < rows; ++r) {
        auto& cells = out[r].cells;
        cells.resize(levels + 1);
        cells[0].value = CellValue::number(static_cast<double>(r % 97));
        for (std::uint64_t c = 1; c <= levels; ++c) cells[c].formula = level_formula(c, r);
    }
    s.max_col = levels + 1;
    return s;
}

Sheet chain_sheet(std::string name, std::uint64_t length) {
    Sheet s = new_sheet(name);
    s.rows_loaded = true;
    auto& out = s.rows.make_mut();
    out.resize(length);
    out[0].cells.resize(2);
    out[0].cells[0].value = CellValue::number(1);
    for (std::uint64_t r = 0; r < length; ++r) {
        out[r].cells.resize(2);
        out[r].cells[1].formula = r == 0 ? "A1+1" : "B" + std::to_string(r) + "+1";
    }
    s.max_col = 2;
    return s;
}

Workbook book_of(std::vector<Sheet> sheets) {
    Workbook wb = default_workbook();
    wb.sheets = std::move(sheets);
    return wb;
}

void full_recalculation(const char* what, Workbook& wb, std::uint64_t formulas) {
    const std::uint64_t before = rss_bytes();
    auto start = Clock::now();
    DependencyGraph graph = build_dependency_graph(wb);
    const double build_ms = ms_since(start);
    const std::uint64_t after = rss_bytes();
    std::printf("%s: graph build %.0f ms, %.0f bytes per formula (resident set growth)\n", what, build_ms,
                static_cast<double>(after - before) / static_cast<double>(formulas));
    graph = {};
    for (std::size_t threads : {1, 2, 4, 8}) {
        double best = 1e300;
        for (int run = 0; run < 3; ++run) {
            start = Clock::now();
            if (!recalc_all(wb, threads)) std::printf("  recalculation failed\n");
            best = std::min(best, ms_since(start));
        }
        std::printf("  full recalculation on %zu threads: %.0f ms (best of 3, graph build included)\n", threads, best);
    }
}

void edit_latency(std::uint64_t big_formulas) {
    constexpr std::uint64_t kLevels = 10;
    Workbook wb = book_of({levels_sheet("Big", big_formulas / kLevels, kLevels), chain_sheet("Edit", 1000)});
    DependencyGraphCache cache;
    const RecalcOptions options{{"Big"}, std::string("/bench/recalc.xlsx")};
    recalc_after_edit(wb, std::nullopt, cache, options);
    recalc_after_edit(wb, std::vector<CellKey>{}, cache, options);
    double best = 1e300;
    std::int64_t graph_ns = 0;
    std::uint64_t evaluated = 0;
    const int runs = std::getenv("BENCH_RECALC_EDITS") != nullptr ? std::atoi(std::getenv("BENCH_RECALC_EDITS")) : 7;
    for (int run = 0; run < runs; ++run) {
        wb.sheets[1].rows.make_mut()[0].cells[0].value = CellValue::number(run + 2);
        const auto start = Clock::now();
        const auto out = recalc_after_edit(wb, std::vector<CellKey>{CellKey{"Edit", 0, 0}}, cache, options);
        best = std::min(best, ms_since(start));
        graph_ns += out.timings.graph_time.count();
        evaluated = out.timings.evaluated;
    }
    std::printf("edit with a 1,000-cell closure on %llu formulas: %.3f ms (best of %d), %llu cells evaluated, "
                "graph time after the first call %lld ns\n",
                static_cast<unsigned long long>(big_formulas + 1000), best, runs, static_cast<unsigned long long>(evaluated),
                static_cast<long long>(graph_ns));
}

// The levels workbook through openpyxl, for the other programs.
void write_xlsx(const std::string& path, std::uint64_t rows, std::uint64_t levels) {
    const std::string script = path + ".py";
    std::ofstream py(script);
    py << "import openpyxl\nwb = openpyxl.Workbook(write_only=True)\nws = wb.create_sheet('S')\n"
          "def letters(c):\n    s = ''\n    c += 1\n    while c:\n        c, m = divmod(c - 1, 26)\n"
          "        s = chr(65 + m) + s\n    return s\n"
          "for r in range("
       << rows << "):\n    row = [r % 97]\n    for c in range(1, " << levels + 1
       << "):\n        p = letters(c - 1)\n        row.append('=%s%d+SUM(%s%d:%s%d)' % (p, r + 1, p, r + 1, p, r + 3))\n"
          "    ws.append(row)\nwb.save('"
       << path << "')\n";
    py.close();
    const std::string cmd = "/usr/bin/python3 '" + script + "'";
    if (std::system(cmd.c_str()) != 0) std::printf("openpyxl failed\n");
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::uint64_t kRows = 100'000;
    constexpr std::uint64_t kLevels = 10;
    if (argc == 3 && std::string(argv[1]) == "--xlsx") {
        write_xlsx(argv[2], kRows, kLevels);
        return 0;
    }
    const bool edits_only = argc == 2 && std::string(argv[1]) == "--edits";
    if (!edits_only) {
        Workbook wb = book_of({levels_sheet("S", kRows, kLevels)});
        full_recalculation("1,000,000 formulas in 10 levels", wb, kRows * kLevels);
    }
    if (!edits_only) {
        Workbook wb = book_of({chain_sheet("S", 100'000)});
        full_recalculation("100,000-cell chain", wb, 100'000);
    }
    for (std::uint64_t n : {10'000ULL, 100'000ULL, 1'000'000ULL}) edit_latency(n);
    return 0;
}
