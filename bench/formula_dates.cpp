// Formula language: 1,000,000 evaluations each of DATE, EOMONTH, WORKDAY over a year of working
// days (without and with a list of holidays) and ROUND. Each run evaluates 1,000 parsed formulas
// with different literal arguments 1,000 times over, so no single path is favoured.
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

constexpr int kFormulas = 1'000;
constexpr int kRounds = 1'000;

// The formulas are in file form: English names, "," between arguments.
Expr parse(const std::string& text) {
    auto tokens = tokenize(text, true);
    return std::move(*parse_formula(std::move(*tokens)));
}

void evaluate_many(benchmark::State& state, const std::function<std::string(std::mt19937&)>& make) {
    static const Workbook wb = [] {
        Workbook w = default_workbook();
        w.sheets.push_back(new_sheet("Plan1"));
        return w;
    }();
    std::mt19937 rng(20240115);
    std::vector<Expr> exprs;
    exprs.reserve(kFormulas);
    for (int i = 0; i < kFormulas; ++i) exprs.push_back(parse(make(rng)));
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    // Every formula must compute a number: timing an error path would measure nothing useful.
    for (const Expr& e : exprs) {
        const auto v = eval_node(e, ctx);
        if (!v || !v->is_number()) {
            state.SkipWithError("a formula did not give a number");
            return;
        }
    }
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (const Expr& e : exprs) benchmark::DoNotOptimize(eval_node(e, ctx));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFormulas * kRounds);
}

std::string n(std::mt19937& rng, int lo, int hi) { return std::to_string(std::uniform_int_distribution(lo, hi)(rng)); }

// Serials from 1950 to 2050.
std::string serial(std::mt19937& rng) { return n(rng, 18264, 54789); }

void BM_Date(benchmark::State& state) {
    evaluate_many(state, [](std::mt19937& rng) {
        return "DATE(" + n(rng, 1950, 2050) + "," + n(rng, 1, 12) + "," + n(rng, 1, 28) + ")";
    });
}

void BM_Eomonth(benchmark::State& state) {
    evaluate_many(state, [](std::mt19937& rng) { return "EOMONTH(" + serial(rng) + "," + n(rng, -24, 24) + ")"; });
}

void BM_WorkdayOverAYear(benchmark::State& state) {
    evaluate_many(state, [](std::mt19937& rng) { return "WORKDAY(" + serial(rng) + "," + n(rng, 250, 262) + ")"; });
}

// Ten holidays inside the year stepped over.
void BM_WorkdayOverAYearWithHolidays(benchmark::State& state) {
    evaluate_many(state, [](std::mt19937& rng) {
        const int start = std::stoi(serial(rng));
        std::string holidays;
        for (int k = 0; k < 10; ++k) {
            if (k > 0) holidays += ',';
            holidays += std::to_string(start + 1 + k * 36);
        }
        return "WORKDAY(" + std::to_string(start) + "," + n(rng, 250, 262) + ",{" + holidays + "})";
    });
}

void BM_Round(benchmark::State& state) {
    evaluate_many(state, [](std::mt19937& rng) {
        const double x = std::uniform_real_distribution(-1e6, 1e6)(rng);
        return "ROUND(" + std::to_string(x) + "," + n(rng, -2, 4) + ")";
    });
}

BENCHMARK(BM_Date)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eomonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkdayOverAYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkdayOverAYearWithHolidays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
