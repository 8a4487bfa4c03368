#include "function_table.hpp"

#include "sheets/formula/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::formula::testing {

EvalResult evaluate_file_form(const Workbook& wb, std::string_view formula, const EvalContext& base) {
    auto tokens = tokenize(formula, true);
    if (!tokens) return std::unexpected(tokens.error());
    auto expr = parse_formula(std::move(*tokens));
    if (!expr) return std::unexpected(expr.error());
    EvalContext ctx = base;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets.at(0);
    return eval_node(*expr, ctx);
}

void check_cases(const Workbook& wb, std::span<const FunctionCase> cases, const EvalContext& base) {
    for (const auto& c : cases) {
        const EvalResult r = evaluate_file_form(wb, c.formula, base);
        const std::string_view expected = c.result;
        if (expected.starts_with('~')) {
            const double want = *parse_plain_number(expected.substr(1));
            ASSERT_TRUE(r && r->is_number()) << c.formula << " gave " << show(r);
            EXPECT_NEAR(r->as_number(), want, std::fabs(want) * 1e-12) << c.formula;
            continue;
        }
        EXPECT_EQ(show(r), expected) << c.formula;
    }
}

const Workbook& empty_workbook() {
    static const Workbook wb = workbook({{"Plan1", {}}});
    return wb;
}

}  // namespace ondrel::sheets::formula::testing
