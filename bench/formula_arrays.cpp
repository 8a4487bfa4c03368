// Ranges inside aggregates and operators: SUM over a whole column and a conditional SUMPRODUCT
// over 100,000 rows, and a whole-column range written to the last row on a sheet of 10 rows
// (read as far as the sheet holds cells, whatever the range says).
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/reference.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

// A: 0 to 9 repeating, B: the row number.
Workbook numbers(std::size_t rows) {
    Workbook wb = default_workbook();
    Sheet s = new_sheet("Plan1");
    auto& list = s.rows.make_mut();
    list.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        list[r].cells.emplace_back(CellValue::number(static_cast<double>(r % 10)));
        list[r].cells.emplace_back(CellValue::number(static_cast<double>(r + 1)));
    }
    s.max_col = 2;
    wb.sheets.push_back(std::move(s));
    return wb;
}

void run(benchmark::State& state, const Workbook& wb, const std::string& formula) {
    set_whole_column_references_for_testing(true);
    auto tokens = tokenize(formula, false);
    const Expr expr = std::move(*parse_formula(std::move(*tokens)));
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    double result = 0.0;
    for (auto _ : state) {
        const auto v = eval_node(expr, ctx);
        result = v && v->is_number() ? v->as_number() : -1.0;
        benchmark::DoNotOptimize(v);
    }
    state.counters["result"] = result;
}

void BM_SumWholeColumn100k(benchmark::State& s) {
    static const Workbook wb = numbers(100'000);
    run(s, wb, "SUM(A:A)");
}

void BM_SumproductCondition100k(benchmark::State& s) {
    static const Workbook wb = numbers(100'000);
    run(s, wb, "SUMPRODUCT((A1:A100000>5)*B1:B100000)");
}

void BM_ColumnToLastRowOn10Rows(benchmark::State& s) {
    static const Workbook wb = numbers(10);
    run(s, wb, "SUM(A1:A1048576*B1:B1048576)");
}

void BM_SumproductWholeSheetOn10Rows(benchmark::State& s) {
    static const Workbook wb = numbers(10);
    run(s, wb, "SUMPRODUCT(A1:XFD1048576)");
}

}  // namespace

BENCHMARK(BM_SumWholeColumn100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumproductCondition100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnToLastRowOn10Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumproductWholeSheetOn10Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
