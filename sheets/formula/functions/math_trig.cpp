// Math and trigonometric functions: SQRT (RAIZ), EXP, SIN (SEN), COS, TAN, ATAN, SINH (SENH),
// COSH, TANH, ATAN2, POWER (POTÊNCIA), ROUND (ARRED), FLOOR (ARREDMULTB), MROUND
// (ARRED.MULTIPLO), SUMSQ (SOMAQUAD) and RAND (ALEATÓRIO).
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/random.hpp"
#include "sheets/formula/rounding.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

std::expected<double, ErrorValue> one_number(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return std::unexpected(ErrorValue::Value);
    return arg_number(args, 0, ctx);
}

// The elementary functions: a NaN result (the sine of an infinite number) is #NUM!; infinite
// results stay numbers (EXP(1000)).
template <double (*F)(double)>
EvalResult elementary(std::span<const Expr> args, const EvalContext& ctx) {
    const auto x = one_number(args, ctx);
    if (!x) return EvalValue::error(x.error());
    const double y = F(*x);
    if (std::isnan(y)) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(y);
}

double exp_of(double x) { return std::exp(x); }
double sin_of(double x) { return std::sin(x); }
double cos_of(double x) { return std::cos(x); }
double tan_of(double x) { return std::tan(x); }
double atan_of(double x) { return std::atan(x); }
double sinh_of(double x) { return std::sinh(x); }
double cosh_of(double x) { return std::cosh(x); }
double tanh_of(double x) { return std::tanh(x); }

EvalResult square_root(std::span<const Expr> args, const EvalContext& ctx) {
    const auto x = one_number(args, ctx);
    if (!x) return EvalValue::error(x.error());
    if (*x < 0.0) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(std::sqrt(*x));
}

struct Pair {
    double a = 0.0;
    double b = 0.0;
};

std::expected<Pair, ErrorValue> two_numbers(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return std::unexpected(ErrorValue::Value);
    const auto a = arg_number(args, 0, ctx);
    if (!a) return std::unexpected(a.error());
    const auto b = arg_number(args, 1, ctx);
    if (!b) return std::unexpected(b.error());
    return Pair{*a, *b};
}

EvalResult atan2_of(std::span<const Expr> args, const EvalContext& ctx) {
    const auto p = two_numbers(args, ctx);
    if (!p) return EvalValue::error(p.error());
    if (p->a == 0.0 && p->b == 0.0) return EvalValue::error(ErrorValue::DivZero);
    return EvalValue::number(std::atan2(p->b, p->a));
}

EvalResult power(std::span<const Expr> args, const EvalContext& ctx) {
    const auto p = two_numbers(args, ctx);
    if (!p) return EvalValue::error(p.error());
    const double y = std::pow(p->a, p->b);
    if (!std::isfinite(y)) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(y);
}

EvalResult round(std::span<const Expr> args, const EvalContext& ctx) {
    const auto p = two_numbers(args, ctx);
    if (!p) return EvalValue::error(p.error());
    const double x = p->a;
    const auto digits = decimal_digits(p->b);
    if (!digits) return EvalValue::error(digits.error());
    return EvalValue::number(round_decimal(x, *digits));
}

// The signs of a number and its multiple must agree unless the number is 0; NaN never agrees.
bool signs_conflict(double x, double m) {
    if (x == 0.0) return false;
    return std::isnan(x) || std::isnan(m) || ((x < 0.0) != (m < 0.0));
}

EvalResult floor_of(std::span<const Expr> args, const EvalContext& ctx) {
    const auto p = two_numbers(args, ctx);
    if (!p) return EvalValue::error(p.error());
    if (p->b == 0.0) return EvalValue::number(0.0);
    if (signs_conflict(p->a, p->b)) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(std::floor(p->a / p->b) * p->b);
}

EvalResult mround(std::span<const Expr> args, const EvalContext& ctx) {
    const auto p = two_numbers(args, ctx);
    if (!p) return EvalValue::error(p.error());
    if (p->b == 0.0) return EvalValue::number(0.0);
    if (signs_conflict(p->a, p->b)) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(round_half_away(p->a / p->b) * p->b);
}

class SquaresSink final : public NumberSink {
public:
    void add(double n) override { total += n * n; }
    double total = 0.0;
};

EvalResult sumsq(std::span<const Expr> args, const EvalContext& ctx) {
    SquaresSink sink;
    if (const auto failure = visit_numbers(args, ctx, false, sink)) return EvalValue::error(*failure);
    return EvalValue::number(sink.total);
}

EvalResult rand(std::span<const Expr> args, const EvalContext& ctx) {
    if (!args.empty()) return EvalValue::error(ErrorValue::Value);
    return EvalValue::number(random_unit(ctx));
}

constexpr FunctionEntry kEntries[] = {
    {"SQRT", square_root},
    {"EXP", elementary<exp_of>},
    {"SIN", elementary<sin_of>},
    {"COS", elementary<cos_of>},
    {"TAN", elementary<tan_of>},
    {"ATAN", elementary<atan_of>},
    {"SINH", elementary<sinh_of>},
    {"COSH", elementary<cosh_of>},
    {"TANH", elementary<tanh_of>},
    {"ATAN2", atan2_of},
    {"POWER", power},
    {"ROUND", round},
    {"FLOOR", floor_of},
    {"MROUND", mround},
    {"SUMSQ", sumsq},
    {"RAND", rand},
};

}  // namespace

std::span<const FunctionEntry> math_trig() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
