// COUNTIF (CONT.SE) and COUNTIFS (CONT.SES): how many positions of one or more ranges satisfy
// their criteria. Ranges of different sizes are no error: positions beyond the shortest never
// count.
#include "sheets/formula/conditional.hpp"
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {
namespace {

EvalResult countif(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    auto cells = argument_cells(args, 0, ctx);
    if (!cells) return EvalValue::error(cells.error());
    auto criterion = criterion_argument(args, 1, ctx);
    if (!criterion) return EvalValue::error(criterion.error());
    const CriteriaPair pair{std::move(*cells), std::move(*criterion)};
    return EvalValue::number(static_cast<double>(count_matching_positions(std::span(&pair, 1))));
}

EvalResult countifs(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() % 2 != 0) return EvalValue::error(ErrorValue::Value);
    const auto pairs = criteria_pairs(args, 0, ctx);
    if (!pairs) return EvalValue::error(pairs.error());
    return EvalValue::number(static_cast<double>(count_matching_positions(*pairs)));
}

constexpr FunctionEntry kEntries[] = {{"COUNTIF", countif}, {"COUNTIFS", countifs}};

}  // namespace

std::span<const FunctionEntry> counting() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
