// Formula language: tokenize and parse throughput on realistic formulas in both forms,
// evaluation of a 10,000-node expression, SUM and COUNTIF over a 1,000,000-row column, and
// translation between the file form and the display form over 100,000 formulas, with the count
// of allocations (global operator new of this executable is replaced to count them): formulas
// that need no change must not allocate.
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"
#include "sheets/formula/translation.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

// Formulas made from shapes: {r} becomes a row from 2 to 5001, {s} one from 5000 to 9999.
std::vector<std::string> expand_shapes(std::span<const char* const> shapes, std::size_t count) {
    std::mt19937 rng(42);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view shape = shapes[rng() % shapes.size()];
        const std::string r = std::to_string(2 + rng() % 5000);
        const std::string s = std::to_string(5000 + rng() % 5000);
        std::string f;
        for (std::size_t k = 0; k < shape.size(); ++k) {
            if (shape.substr(k, 3) == "{r}" || shape.substr(k, 3) == "{s}") {
                f += shape[k + 1] == 'r' ? r : s;
                k += 2;
            } else {
                f += shape[k];
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Shapes seen in real workbooks: aggregates over ranges, lookups, conditionals, text joins,
// arithmetic with absolute references and sheet-qualified references.
std::vector<std::string> realistic_formulas(std::size_t count, bool portuguese) {
    static const char* const en[] = {
        "SUM(A{r}:A{s})",
        "IF(B{r}>0,C{r}*$D$1,\"-\")",
        "VLOOKUP($A{r},Dados!$A$2:$F$500,3,FALSE)",
        "ROUND(AVERAGE(B{r}:M{r})*1.05,2)",
        "IFERROR(INDEX(Plan2!B:B,MATCH(A{r},Plan2!A:A,0)),0)",
        "COUNTIFS(A$2:A$999,A{r},C$2:C$999,\">=\"&D{r})",
        "A{r}&\" - \"&TEXT(B{r},\"0.00\")",
        "(E{r}-F{r})/F{r}*100",
        "SUMPRODUCT((A2:A100=\"x\")*(B2:B100))",
        "'Vendas 2024'!B{r}+'Vendas 2024'!C{r}",
    };
    static const char* const pt[] = {
        "SOMA(A{r}:A{s})",
        "SE(B{r}>0;C{r}*$D$1;\"-\")",
        "PROCV($A{r};Dados!$A$2:$F$500;3;FALSO)",
        "ARRED(MÉDIA(B{r}:M{r})*1,05;2)",
        "SEERRO(ÍNDICE(Plan2!B:B;CORRESP(A{r};Plan2!A:A;0));0)",
        "CONT.SES(A$2:A$999;A{r};C$2:C$999;\">=\"&D{r})",
        "A{r}&\" - \"&TEXTO(B{r};\"0,00\")",
        "(E{r}-F{r})/F{r}*100",
        "SOMARPRODUTO((A2:A100=\"x\")*(B2:B100))",
        "'Vendas 2024'!B{r}+'Vendas 2024'!C{r}",
    };
    return expand_shapes(portuguese ? pt : en, count);
}

void tokenize_and_parse(benchmark::State& state, bool portuguese) {
    const auto formulas = realistic_formulas(100'000, portuguese);
    std::size_t bytes = 0;
    for (const auto& f : formulas) bytes += f.size();
    for (auto _ : state) {
        for (const auto& f : formulas) {
            auto tokens = tokenize(f, false);
            auto expr = parse_formula(std::move(*tokens));
            benchmark::DoNotOptimize(expr);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
void BM_ParseFileForm(benchmark::State& state) { tokenize_and_parse(state, false); }
void BM_ParseDisplayForm(benchmark::State& state) { tokenize_and_parse(state, true); }
BENCHMARK(BM_ParseFileForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDisplayForm)->Unit(benchmark::kMillisecond);

Workbook column_workbook(std::size_t rows) {
    Workbook wb = default_workbook();
    Sheet s = new_sheet("Plan1");
    auto& list = s.rows.make_mut();
    list.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) list[r].cells.emplace_back(CellValue::number(static_cast<double>(r % 1000)));
    s.max_col = 1;
    wb.sheets.push_back(std::move(s));
    return wb;
}

Expr parse(const std::string& text) {
    auto tokens = tokenize(text, false);
    return std::move(*parse_formula(std::move(*tokens)));
}

void BM_Eval10kNodes(benchmark::State& state) {
    const Workbook wb = column_workbook(3000);
    std::string text;
    for (int k = 1; k <= 2500; ++k) {
        if (k > 1) text += (k % 3 == 0) ? "-" : "+";
        text += 'A';
        text += std::to_string(k);
        text += '*';
        text += std::to_string(k % 7 + 1);
    }
    const Expr expr = parse(text);  // 2,500 products and 2,499 sums: 9,999 nodes
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    for (auto _ : state) benchmark::DoNotOptimize(eval_node(expr, ctx));
    state.SetItemsProcessed(state.iterations() * 9999);
}
BENCHMARK(BM_Eval10kNodes)->Unit(benchmark::kMicrosecond);

void eval_over_column(benchmark::State& state, const char* formula) {
    static const Workbook wb = column_workbook(1'000'000);
    const Expr expr = parse(formula);
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    for (auto _ : state) benchmark::DoNotOptimize(eval_node(expr, ctx));
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
void BM_SumColumn(benchmark::State& s) { eval_over_column(s, "SUM(A1:A1000000)"); }
void BM_SumWholeColumn(benchmark::State& s) { eval_over_column(s, "SOMA(A:A)"); }
void BM_CountIfGreater(benchmark::State& s) { eval_over_column(s, "COUNTIF(A1:A1000000,\">500\")"); }
void BM_CountIfNotEqual(benchmark::State& s) { eval_over_column(s, "CONT.SE(A:A;\"<>5\")"); }
void BM_CountIfGrid(benchmark::State& s) { eval_over_column(s, "COUNTIF(A1:XFD1048576,\"<>5\")"); }
BENCHMARK(BM_SumColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumWholeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfGreater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfNotEqual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfGrid)->Unit(benchmark::kMillisecond);

// Shapes seen in real workbooks, in both forms: aggregates, lookups with sheet names, decimal
// numbers, booleans, error literals, structured references and texts holding separators.
const char* const kFileForm[] = {
    "=SUM(A{r}:A{s})",
    "=IF(B{r}>0.5,C{r}*$D$1,\"-;-\")",
    "=VLOOKUP($A{r},'Dados 2024'!$A$2:$F$500,3,FALSE)",
    "=ROUND(AVERAGE(B{r}:M{r})*1.05,2)",
    "=IFERROR(INDEX(Plan2!B:B,MATCH(A{r},Plan2!A:A,0)),#N/A)",
    "=COUNTIFS(A$2:A$999,A{r},C$2:C$999,\">=1,5\")",
    "=Vendas[[#Headers],[Preço]]&TEXT(B{r},\"0.00\")",
    "=SUM(Vendas[Qtd])/COUNT(Vendas[[#Data],[Qtd]])",
    "=_xlfn.XLOOKUP(A{r},A:A,B:B,\"não achou, ok\")",
    "=AND(A{r}>=1.25,NOT(B{r}),TRUE)",
};
const char* const kDisplayForm[] = {
    "=SOMA(A{r}:A{s})",
    "=SE(B{r}>0,5;C{r}*$D$1;\"-;-\")",
    "=PROCV($A{r};'Dados 2024'!$A$2:$F$500;3;FALSO)",
    "=ARRED(MÉDIA(B{r}:M{r})*1,05;2)",
    "=SEERRO(ÍNDICE(Plan2!B:B;CORRESP(A{r};Plan2!A:A;0));#N/D)",
    "=CONT.SES(A$2:A$999;A{r};C$2:C$999;\">=1,5\")",
    "=Vendas[[#Cabeçalhos];[Preço]]&TEXTO(B{r};\"0,00\")",
    "=SOMA(Vendas[Qtd])/CONT.NÚM(Vendas[[#Dados];[Qtd]])",
    "=_xlfn.XLOOKUP(A{r};A:A;B:B;\"não achou, ok\")",
    "=E(A{r}>=1,25;NÃO(B{r});VERDADEIRO)",
};
// Nothing to rewrite in either direction: no separators, decimals, names or literals that
// differ between the two forms.
const char* const kUnchanged[] = {
    "=A{r}+B{r}*2",
    "=(E{r}-F{r})/F{r}*100",
    "='Vendas 2024'!B{r}+'Vendas 2024'!C{r}",
    "=ABS(A{r}-B{r})",
    "=MOD(A{r}:A{s})",
    "=A{r}&\"texto\"",
    "=$A$1^2-Plan2!C{r}",
    "=#REF!",
    "=INT(A{r}/2)",
    "=-A{r}%",
};

constexpr std::size_t kFormulas = 100'000;

template <class Translate>
void translate_all(benchmark::State& state, const std::vector<std::string>& input, Translate translate) {
    // The name tables are built on first use; build them before counting.
    benchmark::DoNotOptimize(formula_to_en("=SOMA(1)", false).view().data());
    benchmark::DoNotOptimize(formula_to_pt_br("=SUM(1)").view().data());
    std::size_t bytes = 0;
    for (const auto& f : input) bytes += f.size();
    std::uint64_t allocations = 0;
    std::uint64_t changed = 0;
    for (auto _ : state) {
        const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
        for (const auto& f : input) {
            const EditedText out = translate(f);
            changed += out.changed() ? 1 : 0;
            benchmark::DoNotOptimize(out.view().data());
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    const auto formulas_done = static_cast<double>(state.iterations() * input.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["allocs_per_formula"] = static_cast<double>(allocations) / formulas_done;
    state.counters["changed_share"] = static_cast<double>(changed) / formulas_done;
}

void BM_DisplayToFile(benchmark::State& state) {
    static const auto input = expand_shapes(kDisplayForm, kFormulas);
    translate_all(state, input, [](const std::string& f) { return formula_to_en(f, false); });
}
void BM_FileToDisplay(benchmark::State& state) {
    static const auto input = expand_shapes(kFileForm, kFormulas);
    translate_all(state, input, [](const std::string& f) { return formula_to_pt_br(f); });
}
void BM_DisplayToFileUnchanged(benchmark::State& state) {
    static const auto input = expand_shapes(kUnchanged, kFormulas);
    translate_all(state, input, [](const std::string& f) { return formula_to_en(f, false); });
}
void BM_FileToDisplayUnchanged(benchmark::State& state) {
    static const auto input = expand_shapes(kUnchanged, kFormulas);
    translate_all(state, input, [](const std::string& f) { return formula_to_pt_br(f); });
}
BENCHMARK(BM_DisplayToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileToDisplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayToFileUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileToDisplayUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
