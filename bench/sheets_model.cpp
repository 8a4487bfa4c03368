// Workbook model: cost of a 1,000 x 50 cell window against sheet size, and memory per cell.
#include "sheets/api/cell_window.hpp"
#include "sheets/api/construction.hpp"
#include "core/heap.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

namespace {

using namespace ondrel::sheets;

Sheet filled_sheet(std::size_t cells, bool texts) {
    constexpr std::size_t kCols = 50;
    Sheet s = new_sheet("Dados");
    auto& rows = s.rows.make_mut();
    rows.resize(cells / kCols);
    std::size_t n = 0;
    for (Row& row : rows) {
        row.cells.reserve(kCols);
        for (std::size_t c = 0; c < kCols; ++c, ++n) {
            Cell& cell = row.cells.emplace_back();
            if (texts) {
                cell.value = CellValue::string("item " + std::to_string(n % 1000));
            } else {
                cell.value = CellValue::number(static_cast<double>(n) * 0.5);
            }
        }
    }
    s.max_col = kCols;
    return s;
}

void BM_ReadWindow(benchmark::State& state) {
    const Sheet sheet = filled_sheet(static_cast<std::size_t>(state.range(0)), false);
    const auto rows = static_cast<std::uint32_t>(sheet.rows.size());
    const std::uint32_t row0 = rows > 1000 ? rows / 2 - 500 : 0;
    for (auto _ : state) {
        SheetWindow w = read_cell_window(sheet, row0, 0, 1000, 50);
        benchmark::DoNotOptimize(w.rows.data());
    }
    state.counters["cells"] = 50000;
}
BENCHMARK(BM_ReadWindow)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_WindowWithFormatTable(benchmark::State& state) {
    Sheet sheet = filled_sheet(static_cast<std::size_t>(state.range(0)), false);
    const FormatHandle f = make_format(CellFormat{});
    for (Row& row : sheet.rows.make_mut()) {
        for (Cell& c : row.cells) c.format = f;
    }
    for (auto _ : state) {
        SheetWindow w = read_cell_window(sheet, 0, 0, 1000, 50);
        benchmark::DoNotOptimize(build_window_wire_cell_formats(w));
    }
}
BENCHMARK(BM_WindowWithFormatTable)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void report_memory_per_cell() {
    constexpr std::size_t kCells = 1'000'000;
    for (bool texts : {false, true}) {
        const std::size_t before = mallinfo2().uordblks;
        Sheet* sheet = new Sheet(filled_sheet(kCells, texts));
        const std::size_t after = mallinfo2().uordblks;
        std::printf("memory per cell (%s): %.1f bytes (sizeof(Cell) = %zu)\n",
                    texts ? "short texts" : "numbers", double(after - before) / kCells, sizeof(Cell));
        delete sheet;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The heap behaves as in the application.
    ondrel::core::keep_freed_heap_memory();
    report_memory_per_cell();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
