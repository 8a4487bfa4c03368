#pragma once
// Small workbooks built in code and a one-call evaluation of formula text, for the formula tests.
#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula::testing {

// A cell given as text: "" empty, "=..." never (formulas are not stored here), "#..." an error
// text, "'x" the string x, "TRUE"/"FALSE" booleans, "@2024-01-15" a date-time, numbers as
// numbers, anything else a string.
CellValue cell(std::string_view written);

struct SheetSpec {
    std::string name;
    std::vector<std::vector<std::string>> rows;
    bool loaded = true;
};

Workbook workbook(const std::vector<SheetSpec>& sheets);

// Tokenize (argument commas off), parse and evaluate on sheet `sheet` of the workbook.
EvalResult evaluate(const Workbook& wb, std::string_view formula, std::size_t sheet = 0);
// The same inside an evaluation pass that carries the lookup cache (display form, first sheet).
EvalResult evaluate_in_pass(const Workbook& wb, std::string_view formula, LookupIndexCache& cache);

// A formula (display form) and the rendering of its result by show().
struct FormulaCase {
    std::string formula;
    const char* result;
};
// Evaluates every case on sheet `sheet` and expects its result.
void expect_results(const Workbook& wb, std::span<const FormulaCase> cases, std::size_t sheet = 0);

// "3", "-0.5", "TRUE", "\"abc\"", "#DIV/0!", "<empty>", "{1,2;3,#N/A}", or the EvalError message.
std::string show(const EvalResult& result);
std::string show(const EvalValue& value);

// Plain notation of a tree: Binary(Add, 1, Call SOMA[Range(A1:B2), ...]).
std::string show_tree(const Expr& e);

}  // namespace ondrel::sheets::formula::testing
