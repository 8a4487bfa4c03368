// Dynamic array functions: SORT and UNIQUE over 100,000 rows, FILTER over 1,000,000 rows, each
// from a range of stored cells to the finished array value.
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

// A: numbers (or texts) with `distinct` different values, B: a row id, C: 1 or 0 (every second
// row selected on average).
Workbook table(std::size_t rows, std::size_t distinct, bool texts) {
    Workbook wb = default_workbook();
    Sheet s = new_sheet("Plan1");
    auto& list = s.rows.make_mut();
    list.resize(rows);
    std::mt19937_64 rng(7);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t key = rng() % distinct;
        auto& cells = list[r].cells;
        if (texts) {
            cells.emplace_back(CellValue::string("Cliente " + std::to_string(key)));
        } else {
            cells.emplace_back(CellValue::number(static_cast<double>(key) * 0.5));
        }
        cells.emplace_back(CellValue::number(static_cast<double>(r)));
        cells.emplace_back(CellValue::number(static_cast<double>(rng() % 2)));
    }
    s.max_col = 3;
    wb.sheets.push_back(std::move(s));
    return wb;
}

void run(benchmark::State& state, const Workbook& wb, const std::string& formula) {
    auto tokens = tokenize(formula, false);
    const Expr expr = std::move(*parse_formula(std::move(*tokens)));
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto v = eval_node(expr, ctx);
        rows = v && v->is_array() ? v->as_array().size() : 0;
        benchmark::DoNotOptimize(v);
    }
    state.counters["result_rows"] = static_cast<double>(rows);
}

void BM_SortNumbers100k(benchmark::State& s) {
    static const Workbook wb = table(100'000, 100'000, false);
    run(s, wb, "SORT(A1:B100000)");
}
void BM_SortTextsDescending100k(benchmark::State& s) {
    static const Workbook wb = table(100'000, 100'000, true);
    run(s, wb, "SORT(A1:B100000;1;-1)");
}
void BM_SortByNumbers100k(benchmark::State& s) {
    static const Workbook wb = table(100'000, 100'000, false);
    run(s, wb, "SORTBY(B1:B100000;A1:A100000)");
}
void BM_UniqueNumbers100kMostlyDistinct(benchmark::State& s) {
    static const Workbook wb = table(100'000, 1'000'000, false);
    run(s, wb, "UNIQUE(A1:A100000)");
}
void BM_UniqueTexts100k1000Distinct(benchmark::State& s) {
    static const Workbook wb = table(100'000, 1'000, true);
    run(s, wb, "UNIQUE(A1:A100000)");
}
void BM_UniqueTexts100kExactlyOnce(benchmark::State& s) {
    static const Workbook wb = table(100'000, 100'000, true);
    run(s, wb, "UNIQUE(A1:A100000;;TRUE)");
}
void BM_Filter1M(benchmark::State& s) {
    static const Workbook wb = table(1'000'000, 1'000, false);
    run(s, wb, "FILTER(B1:B1000000;C1:C1000000)");
}
void BM_FilterTexts1M(benchmark::State& s) {
    static const Workbook wb = table(1'000'000, 1'000, true);
    run(s, wb, "FILTER(A1:A1000000;C1:C1000000)");
}
BENCHMARK(BM_SortNumbers100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTextsDescending100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNumbers100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueNumbers100kMostlyDistinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueTexts100k1000Distinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueTexts100kExactlyOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTexts1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
