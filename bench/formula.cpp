// Formula language: tokenize and parse throughput on realistic formulas in both forms,
// evaluation of a 10,000-node expression, and SUM and COUNTIF over a 1,000,000-row column.
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

// Shapes seen in real workbooks: aggregates over ranges, lookups, conditionals, text joins,
// arithmetic with absolute references and sheet-qualified references.
std::vector<std::string> realistic_formulas(std::size_t count, bool portuguese) {
    const char* en[] = {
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
    const char* pt[] = {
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
    std::mt19937 rng(42);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view shape = (portuguese ? pt : en)[rng() % 10];
        const std::string r = std::to_string(2 + rng() % 5000);
        const std::string s = std::to_string(5000 + rng() % 5000);
        std::string f;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (shape.substr(i, 3) == "{r}" || shape.substr(i, 3) == "{s}") {
                f += shape[i + 1] == 'r' ? r : s;
                i += 2;
            } else {
                f += shape[i];
            }
        }
        out.push_back(std::move(f));
    }
    return out;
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

}  // namespace

BENCHMARK_MAIN();
