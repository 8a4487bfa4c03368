#pragma once
// Table checks of built-in functions: each row a formula in file form (commas separate
// arguments) and its expected result as `show` renders it; "~x" compares numbers within a
// relative 1e-12 of x.
#include "formula_fixture.hpp"

#include <span>
#include <string_view>

namespace ondrel::sheets::formula::testing {

struct FunctionCase {
    const char* formula;
    const char* result;
};

// Evaluates `formula` on sheet 0 with the seed and clock of `base`.
EvalResult evaluate_file_form(const Workbook& wb, std::string_view formula, const EvalContext& base = {});

void check_cases(const Workbook& wb, std::span<const FunctionCase> cases, const EvalContext& base = {});

// A workbook with one empty sheet, for formulas that refer to no cell.
const Workbook& empty_workbook();

}  // namespace ondrel::sheets::formula::testing
