// Exclusive percentiles and the relative standing of a value: PERCENTILE.EXC (PERCENTIL.EXC),
// QUARTILE.EXC (QUARTIL.EXC), and PERCENTRANK and PERCENTRANK.INC (ORDEM.PORCENTUAL).
#include "core/float.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/statistics.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

EvalValue result_of(const std::expected<double, ErrorValue>& r) {
    return r ? EvalValue::number(*r) : error(r.error());
}

EvalResult percentile_exc(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto list = first_arg_numbers(args, ctx);
    const auto k = arg_number(args, 1, ctx);
    if (!list) return error(list.error());
    if (!k) return error(k.error());
    return result_of(percentile_exclusive(*list, *k));
}

EvalResult quartile_exc(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto list = collect_numbers(args.first(1), ctx, false);
    const auto quart = arg_number(args, 1, ctx);
    if (!list) return error(list.error());
    if (list->empty()) return error(ErrorValue::Num);
    if (!quart) return error(quart.error());
    const double q = std::trunc(*quart);
    if (!(q >= 1.0 && q <= 3.0)) return error(ErrorValue::Num);
    return result_of(percentile_exclusive(*list, q * 0.25));
}

EvalResult percentrank(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return error(ErrorValue::Value);
    const auto list = collect_numbers(args.first(1), ctx, false);
    if (!list) return error(list.error());
    if (list->empty()) return error(ErrorValue::Num);
    const std::vector<double> v = sorted_numbers(*list);
    const auto x = arg_number(args, 1, ctx);
    if (!x) return error(x.error());
    std::int32_t digits = 3;
    if (args.size() == 3 && args[2].kind() != ExprKind::Missing) {
        const auto s = arg_number(args, 2, ctx);
        if (!s) return error(s.error());
        if (!(std::trunc(*s) >= 1.0)) return error(ErrorValue::Num);
        digits = saturating_cast<std::int32_t>(*s);
    }
    if (!(*x >= v.front() && *x <= v.back())) return error(ErrorValue::NotAvailable);
    const std::size_t n = v.size();
    if (n == 1) return EvalValue::number(1.0);
    const double last = static_cast<double>(n - 1);
    double r = 0.0;
    const auto first_equal = std::find(v.begin(), v.end(), *x);
    if (first_equal != v.end()) {
        r = static_cast<double>(first_equal - v.begin()) / last;
    } else {
        // The highest value below x exists and is not the last (x lies inside the list).
        const auto j = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), *x) - v.begin()) - 1;
        const double step = (*x - v[j]) / (v[j + 1] - v[j]);
        r = static_cast<double>(j) / last + step * (static_cast<double>(j + 1) / last - static_cast<double>(j) / last);
    }
    const double scale = std::pow(10.0, digits);
    // Beyond the range of doubles every digit is kept anyway; truncating there would give NaN.
    if (std::isinf(scale)) return EvalValue::number(r);
    // The small addend keeps 0.3, computed as 0.2999..., from dropping a step; the result is
    // still truncated, never moved up.
    return EvalValue::number(std::floor(r * scale + 1e-9) / scale);
}

constexpr FunctionEntry kEntries[] = {
    {"PERCENTILE.EXC", percentile_exc},
    {"QUARTILE.EXC", quartile_exc},
    {"PERCENTRANK", percentrank},
    {"PERCENTRANK.INC", percentrank},
};

}  // namespace

std::span<const FunctionEntry> exclusive_percentiles() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
