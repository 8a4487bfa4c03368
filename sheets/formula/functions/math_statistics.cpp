// Math and statistics functions: CEILING (TETO), ROUNDUP (ARREDONDAR.PARA.CIMA), PRODUCT (MULT),
// RADIANS (RADIANOS), DEGREES (GRAUS), the covariances COVAR, COVAR.P, COVARIANCE.P
// (COVARIAÇÃO.P), COVAR.S and COVARIANCE.S (COVARIAÇÃO.S), and QUARTILE (QUARTIL) with
// QUARTILE.INC.
#include "core/float.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/rounding.hpp"
#include "sheets/formula/statistics.hpp"

#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

EvalResult ceiling(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    const auto s = arg_number(args, 1, ctx);
    if (!s) return EvalValue::error(s.error());
    if (*s == 0.0) return EvalValue::number(0.0);
    // Both negative rounds away from zero (-2.5 with -1 gives -3); mixed signs have no meaning.
    const bool same_sign = (*x > 0.0 && *s > 0.0) || (*x < 0.0 && *s < 0.0);
    if (*x != 0.0 && !same_sign) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(std::ceil(*x / *s) * *s);
}

EvalResult roundup(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    const auto in = number_and_digits(args, ctx);
    if (!in) return EvalValue::error(in.error());
    return EvalValue::number(round_decimal(in->number, in->digits, DecimalRounding::AwayFromZero));
}

EvalResult product(std::span<const Expr> args, const EvalContext& ctx) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return EvalValue::error(numbers.error());
    // No numbers at all is 0, not the empty product 1.
    if (numbers->empty()) return EvalValue::number(0.0);
    double p = 1.0;
    for (const double n : *numbers) p *= n;
    return EvalValue::number(p);
}

template <double Factor>
EvalResult scale(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    return EvalValue::number(*x * Factor);
}

template <bool Sample>
EvalResult covariance(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto lists = paired_lists(args, ctx);
    if (!lists) return EvalValue::error(lists.error());
    const std::vector<double>& xs = lists->xs;
    const std::vector<double>& ys = lists->ys;
    const auto n = static_cast<double>(xs.size());
    const double mx = mean(xs);
    const double my = mean(ys);
    double c = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) c += (xs[i] - mx) * (ys[i] - my);
    if (!Sample) return EvalValue::number(c / n);
    if (n - 1.0 <= 0.0) return EvalValue::error(ErrorValue::DivZero);
    return EvalValue::number(c / (n - 1.0));
}

EvalResult quartile(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto numbers = first_arg_numbers(args, ctx);
    if (!numbers) return EvalValue::error(numbers.error());
    const auto q = arg_number(args, 1, ctx);
    if (!q) return EvalValue::error(q.error());
    const std::int32_t quart = saturating_cast<std::int32_t>(*q);
    if (quart < 0 || quart > 4) return EvalValue::error(ErrorValue::Num);
    const auto p = percentile_inclusive(*numbers, quart * 0.25);
    if (!p) return EvalValue::error(p.error());
    return EvalValue::number(*p);
}

constexpr FunctionEntry kEntries[] = {
    {"CEILING", ceiling},
    {"ROUNDUP", roundup},
    {"PRODUCT", product},
    {"RADIANS", scale<0.017453292519943295>},
    {"DEGREES", scale<57.29577951308232>},
    {"COVAR", covariance<false>},
    {"COVAR.P", covariance<false>},
    {"COVARIANCE.P", covariance<false>},
    {"COVAR.S", covariance<true>},
    {"COVARIANCE.S", covariance<true>},
    {"QUARTILE", quartile},
    {"QUARTILE.INC", quartile},
};

}  // namespace

std::span<const FunctionEntry> math_statistics() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
