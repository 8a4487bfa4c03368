// One evaluation pass over a workbook of the shape formula_workbook.py writes for other
// spreadsheet programs, for whole-process timings beside them: the 100,000-row table is built in
// memory, every formula is parsed, and all are evaluated once with one lookup index cache, as a
// recalculation pass does. Prints a checksum of the results so the work cannot be skipped.
//
//     bench_formula_workbook_pass vlookup   10,000 exact VLOOKUPs into 100,000 rows
//     bench_formula_workbook_pass sumif     1,000 SUMIFs over 100,000 rows
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ondrel::sheets;
using namespace ondrel::sheets::formula;

constexpr std::uint64_t kRows = 100'000;
constexpr std::uint64_t kLookups = 10'000;
constexpr std::uint64_t kSumifs = 1'000;

// The key looked up by formula i (from 0): a key of the table, every tenth one absent (odd).
std::uint64_t lookup_key(std::uint64_t i) { return 2 * ((i * 7919) % kRows) + (i % 10 == 9 ? 1 : 0); }

// A: keys 0, 2, 4, ...   B: "linha r"   C: amounts r mod 97   D: the keys looked up.
Workbook table() {
    Workbook wb = default_workbook();
    Sheet s = new_sheet("Sheet1");
    auto& rows = s.rows.make_mut();
    rows.resize(kRows);
    for (std::uint64_t r = 0; r < kRows; ++r) {
        auto& cells = rows[r].cells;
        cells.emplace_back(CellValue::number(2.0 * static_cast<double>(r)));
        cells.emplace_back(CellValue::string("linha " + std::to_string(r)));
        cells.emplace_back(CellValue::number(static_cast<double>(r % 97)));
        if (r < kLookups) cells.emplace_back(CellValue::number(static_cast<double>(lookup_key(r))));
    }
    s.max_col = 4;
    s.rows_loaded = true;
    wb.sheets.push_back(std::move(s));
    return wb;
}

std::vector<Expr> formulas(bool vlookup) {
    std::vector<Expr> out;
    const std::uint64_t n = vlookup ? kLookups : kSumifs;
    out.reserve(n);
    for (std::uint64_t i = 1; i <= n; ++i) {
        const std::string text = vlookup ? "VLOOKUP(D" + std::to_string(i) + ",$A$1:$B$100000,2,FALSE)"
                                         : "SUMIF($A$1:$A$100000,\">" + std::to_string(i * 100) + "\",$C$1:$C$100000)";
        out.push_back(std::move(*parse_formula(std::move(*tokenize(text, true)))));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool vlookup = argc > 1 && std::strcmp(argv[1], "vlookup") == 0;
    if (argc < 2 || (!vlookup && std::strcmp(argv[1], "sumif") != 0)) {
        std::fprintf(stderr, "usage: %s vlookup|sumif\n", argv[0]);
        return 2;
    }
    const Workbook wb = table();
    const std::vector<Expr> exprs = formulas(vlookup);
    LookupIndexCache indexes;
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    ctx.lookup_indexes = &indexes;
    double checksum = 0.0;
    std::uint64_t errors = 0;
    for (const Expr& e : exprs) {
        const auto v = eval_node(e, ctx);
        if (!v || v->is_error()) {
            ++errors;
        } else if (v->is_number()) {
            checksum += v->as_number();
        } else if (v->is_text()) {
            checksum += static_cast<double>(v->as_text().size());
        }
    }
    std::printf("%s: %zu formulas, checksum %.0f, %llu not found\n", argv[1], exprs.size(), checksum,
                static_cast<unsigned long long>(errors));
    return 0;
}
