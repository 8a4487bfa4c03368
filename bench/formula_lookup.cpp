// Lookups into a 100,000-row table: 10,000 VLOOKUPs with exact match (scanning, and through the
// lookup index of a pass), 10,000 exact MATCHes through the index, 10,000 XLOOKUPs with
// bisection, and 1,000 SUMIFs over the table, each formula parsed beforehand and evaluated once
// per iteration. Also a hostile wildcard pattern (many "*") against a 10,000-character text,
// through the criteria matcher, the lookup matcher and COUNTIF, and the pattern shape that costs
// this matcher most.
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"
#include "sheets/formula/wildcard.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

constexpr std::size_t kTableRows = 100'000;
constexpr std::size_t kLookups = 10'000;

// A: ascending keys 0, 2, 4, ...; B: a text per row; D1:D10000: the keys looked up, drawn at
// random from the table (every tenth one absent: an odd number).
const Workbook& table_workbook() {
    static const Workbook wb = [] {
        Workbook w = default_workbook();
        Sheet s = new_sheet("Plan1");
        auto& rows = s.rows.make_mut();
        rows.resize(kTableRows);
        std::mt19937 rng(7);
        for (std::size_t r = 0; r < kTableRows; ++r) {
            rows[r].cells.emplace_back(CellValue::number(2.0 * static_cast<double>(r)));
            rows[r].cells.emplace_back(CellValue::string("linha " + std::to_string(r)));
            rows[r].cells.emplace_back(CellValue::empty());
            if (r < kLookups) {
                const double key = 2.0 * static_cast<double>(rng() % kTableRows) + (r % 10 == 9 ? 1.0 : 0.0);
                rows[r].cells.emplace_back(CellValue::number(key));
            }
        }
        s.max_col = 4;
        w.sheets.push_back(std::move(s));
        return w;
    }();
    return wb;
}

std::vector<Expr> formulas(const char* shape) {
    std::vector<Expr> out;
    out.reserve(kLookups);
    for (std::size_t i = 1; i <= kLookups; ++i) {
        std::string text = shape;
        text.replace(text.find("{i}"), 3, std::to_string(i));
        out.push_back(std::move(*parse_formula(std::move(*tokenize(text, true)))));
    }
    return out;
}

// Each iteration is one evaluation pass over the formulas; with `indexed` the pass carries a
// lookup index cache of its own, as a recalculation pass does (the index is built inside it).
void lookups(benchmark::State& state, const char* shape, bool indexed = false) {
    const Workbook& wb = table_workbook();
    const std::vector<Expr> exprs = formulas(shape);
    for (auto _ : state) {
        LookupIndexCache cache;
        EvalContext ctx;
        ctx.workbook = &wb;
        ctx.sheet = &wb.sheets[0];
        if (indexed) ctx.lookup_indexes = &cache;
        for (const Expr& e : exprs) benchmark::DoNotOptimize(eval_node(e, ctx));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLookups));
}

void BM_VlookupExact10k(benchmark::State& s) { lookups(s, "VLOOKUP(D{i},$A$1:$B$100000,2,FALSE)"); }
void BM_VlookupExact10kIndexed(benchmark::State& s) { lookups(s, "VLOOKUP(D{i},$A$1:$B$100000,2,FALSE)", true); }
void BM_MatchExact10kIndexed(benchmark::State& s) { lookups(s, "MATCH(D{i},$A$1:$A$100000,0)", true); }
// 1,000 SUMIFs over the table's 100,000 keys, each with its own threshold; with `in_pass` the
// pass carries a cache, whose column copies the SUMIFs then read.
void sumifs(benchmark::State& state, bool in_pass) {
    const Workbook& wb = table_workbook();
    std::vector<Expr> exprs;
    for (std::size_t i = 1; i <= 1000; ++i) {
        const std::string text = "SUMIF($A$1:$A$100000,\">" + std::to_string(i * 100) + "\",$A$1:$A$100000)";
        exprs.push_back(std::move(*parse_formula(std::move(*tokenize(text, true)))));
    }
    for (auto _ : state) {
        LookupIndexCache cache;
        EvalContext ctx;
        ctx.workbook = &wb;
        ctx.sheet = &wb.sheets[0];
        if (in_pass) ctx.lookup_indexes = &cache;
        for (const Expr& e : exprs) benchmark::DoNotOptimize(eval_node(e, ctx));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000));
}
void BM_Sumif1k(benchmark::State& s) { sumifs(s, false); }
void BM_Sumif1kInPass(benchmark::State& s) { sumifs(s, true); }
BENCHMARK(BM_VlookupExact10kIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchExact10kIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sumif1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sumif1kInPass)->Unit(benchmark::kMillisecond);
void BM_XlookupBisection10k(benchmark::State& s) {
    lookups(s, "XLOOKUP(D{i},$A$1:$A$100000,$B$1:$B$100000,\"-\",0,2)");
}
BENCHMARK(BM_VlookupExact10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlookupBisection10k)->Unit(benchmark::kMillisecond);

// 10,000 characters "ab" repeated; the pattern "*a*a*...*a*c" (state.range(0) stars) never
// matches, the worst case for matching that tries every split at every star.
std::string hostile_text() {
    std::string t;
    for (int i = 0; i < 5000; ++i) t += "ab";
    return t;
}
std::string hostile_pattern(std::int64_t stars) {
    std::string p;
    for (std::int64_t i = 0; i < stars; ++i) p += i + 1 < stars ? "*a" : "*c";
    return p;
}

void BM_WildcardCriterion(benchmark::State& state) {
    const std::string text = hostile_text();
    const std::string pattern = hostile_pattern(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(wildcard_match(pattern, text));
}
BENCHMARK(BM_WildcardCriterion)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_WildcardLookupPattern(benchmark::State& state) {
    const std::vector<char32_t> text = lower_chars(hostile_text());
    const std::vector<char32_t> items = compile_pattern(hostile_pattern(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pattern_prefix_match(text, items));
}
BENCHMARK(BM_WildcardLookupPattern)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The worst case of matching with one remembered back-track point: after the last "*" a long
// run of literals that fails only at its end, retried from every position of the text.
void BM_WildcardLongRunAfterStar(benchmark::State& state) {
    const std::string text(10'000, 'a');
    const std::string pattern = "*" + std::string(static_cast<std::size_t>(state.range(0)), 'a') + "b";
    for (auto _ : state) benchmark::DoNotOptimize(wildcard_match(pattern, text));
}
BENCHMARK(BM_WildcardLongRunAfterStar)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CountifHostilePattern(benchmark::State& state) {
    Workbook wb = default_workbook();
    Sheet s = new_sheet("Plan1");
    s.rows.make_mut().resize(1);
    s.rows.make_mut()[0].cells.emplace_back(CellValue::string(hostile_text()));
    wb.sheets.push_back(std::move(s));
    const Expr e = *parse_formula(*tokenize("COUNTIF(A1,\"" + hostile_pattern(100) + "\")", true));
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    for (auto _ : state) benchmark::DoNotOptimize(eval_node(e, ctx));
}
BENCHMARK(BM_CountifHostilePattern)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
