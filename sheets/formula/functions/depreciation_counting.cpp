// Depreciation and counting functions: DB (BD), DDB (BDD), SLN (DPD), SYD (SDA), FACT
// (FATORIAL), COMBIN, PERMUT and QUOTIENT (QUOCIENTE). Every argument is a scalar read with
// arg_number, in order; the first that fails is the result.
//
// The declining-balance methods walk the periods one by one, as a ledger would. A period count
// is whatever the cell holds, so a walk can be asked for 1e15 periods; both walks therefore stop
// as soon as the balance no longer moves (every later period then repeats the last amount), and
// DDB jumps over what is left of a walk longer than kMaxWalkedPeriods with the closed form of
// the geometric balance.
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ondrel::sheets::formula::functions {
namespace {

constexpr std::uint64_t kMaxWalkedPeriods = std::uint64_t{1} << 20;

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// Reads arguments [0, count) as numbers into `out`; the first failure is returned.
std::optional<ErrorValue> read_numbers(std::span<const Expr> args, std::size_t count, const EvalContext& ctx,
                                       double* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = arg_number(args, i, ctx);
        if (!n) return n.error();
        out[i] = *n;
    }
    return std::nullopt;
}

// The arguments of DB and DDB: cost, salvage, life, period and an optional fifth argument
// that takes `fallback` when it is missing or omitted.
std::optional<ErrorValue> read_balance_arguments(std::span<const Expr> args, const EvalContext& ctx, double fallback,
                                                 double (&out)[5]) {
    if (const auto failure = read_numbers(args, 4, ctx, out)) return failure;
    out[4] = fallback;
    if (args.size() < 5 || args[4].kind() == ExprKind::Missing) return std::nullopt;
    return read_numbers(args.subspan(4), 1, ctx, out + 4);
}

// DB (BD): fixed-declining balance with a rate rounded to three decimals; the first year covers
// `month` months and, when that is less than twelve, a partial year after the last one takes the
// remaining months.
EvalResult db(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 4 || args.size() > 5) return error(ErrorValue::Value);
    double v[5];
    if (const auto failure = read_balance_arguments(args, ctx, 12.0, v)) return error(*failure);
    const double cost = v[0];
    const double salvage = v[1];
    const double life = std::trunc(v[2]);
    const double period = std::trunc(v[3]);
    const double month = std::trunc(v[4]);
    if (cost <= 0.0 || salvage < 0.0 || life <= 0.0 || period <= 0.0 || !(month >= 1.0 && month <= 12.0)) {
        return error(ErrorValue::Num);
    }
    if (month < 12.0 ? period > life + 1.0 : period > life) return error(ErrorValue::Num);
    const double rate = std::round((1.0 - std::pow(salvage / cost, 1.0 / life)) * 1000.0) / 1000.0;
    const double first = cost * rate * month / 12.0;
    if (period == 1.0) return EvalValue::number(first);
    double total = first;
    for (double p = 2.0;; p += 1.0) {
        const double dep = (cost - total) * rate;
        const bool partial_year = p == life + 1.0;
        if (p == period) return EvalValue::number(partial_year ? dep * (12.0 - month) / 12.0 : dep);
        if (total + dep == total || std::isnan(dep)) {
            // A fixed point: every later period takes the same amount (not-a-number included,
            // which an infinite cost reaches).
            return EvalValue::number(period == life + 1.0 ? dep * (12.0 - month) / 12.0 : dep);
        }
        total += partial_year ? dep * (12.0 - month) / 12.0 : dep;
    }
}

// DDB (BDD): declining balance at factor / life per period, never taking the total past
// cost - salvage. A fractional period is the period it falls in.
EvalResult ddb(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 4 || args.size() > 5) return error(ErrorValue::Value);
    double v[5];
    if (const auto failure = read_balance_arguments(args, ctx, 2.0, v)) return error(*failure);
    const double cost = v[0];
    const double salvage = v[1];
    const double life = v[2];
    const double period = v[3];
    const double factor = v[4];
    if (life < period || cost < 0.0 || salvage < 0.0 || life <= 0.0 || period <= 0.0 || factor <= 0.0) {
        return error(ErrorValue::Num);
    }
    const double last = std::ceil(period);
    const double rate = factor / life;
    const auto step = [&](double total) { return std::min((cost - total) * rate, std::max(cost - salvage - total, 0.0)); };
    double total = 0.0;
    double p = 1.0;
    for (;; p += 1.0) {
        const double dep = step(total);
        if (p == last || total + dep == total || std::isnan(dep)) return EvalValue::number(dep);
        total += dep;
        if (p >= static_cast<double>(kMaxWalkedPeriods)) break;
    }
    // Before the limit takes hold the balance shrinks by the factor (1 - rate) per period, so the
    // balance at the start of the last period follows in one step (through log1p: 1 - rate
    // itself would lose the digits of a small rate). A rate of 1 or more has taken all it may in
    // the first period and stopped at the fixed point above.
    const double balance = (cost - total) * std::exp(std::log1p(-rate) * (last - 1.0 - p));
    return EvalValue::number(step(cost - balance));
}

// SLN (DPD): the same amount every period.
EvalResult sln(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    double v[3];
    if (const auto failure = read_numbers(args, 3, ctx, v)) return error(*failure);
    if (v[2] == 0.0) return error(ErrorValue::DivZero);
    return EvalValue::number((v[0] - v[1]) / v[2]);
}

// SYD (SDA): sum-of-years' digits; nothing is truncated.
EvalResult syd(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 4) return error(ErrorValue::Value);
    double v[4];
    if (const auto failure = read_numbers(args, 4, ctx, v)) return error(*failure);
    const double cost = v[0];
    const double salvage = v[1];
    const double life = v[2];
    const double per = v[3];
    if (per > life || life <= 0.0 || per <= 0.0) return error(ErrorValue::Num);
    return EvalValue::number((life - per + 1.0) * (cost - salvage) * 2.0 / ((1.0 + life) * life));
}

// 170! is the largest factorial a double holds.
constexpr double kMaxFactorialArgument = 170.0;

// FACT (FATORIAL): multiplied in ascending order, so that small arguments are exact.
EvalResult fact(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto n = arg_number(args, 0, ctx);
    if (!n) return error(n.error());
    const double whole = std::trunc(*n);
    if (!(whole >= 0.0 && whole <= kMaxFactorialArgument)) return error(ErrorValue::Num);
    double v = 1.0;
    for (double i = 2.0; i <= whole; i += 1.0) v *= i;
    return EvalValue::number(v);
}

// COMBIN and PERMUT: the falling product of k factors from n, divided by k! for COMBIN one
// step at a time (multiplying first keeps every intermediate value a whole number in exact
// arithmetic); the result is rounded to remove what the divisions left. Both stop at the first
// overflow: nothing can bring an infinite running value back.
template <bool Combinations>
EvalResult choose(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    double v[2];
    if (const auto failure = read_numbers(args, 2, ctx, v)) return error(*failure);
    const double n = std::trunc(v[0]);
    const double k = std::trunc(v[1]);
    if (!(n >= k && n >= 0.0 && k >= 0.0)) return error(ErrorValue::Num);
    double result = 1.0;
    for (double i = 0.0; i < k; i += 1.0) {
        result = Combinations ? result * (n - i) / (i + 1.0) : result * (n - i);
        if (!std::isfinite(result)) return error(ErrorValue::Num);
    }
    return EvalValue::number(std::round(result));
}

// QUOTIENT (QUOCIENTE): the quotient truncated toward zero.
EvalResult quotient(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    double v[2];
    if (const auto failure = read_numbers(args, 2, ctx, v)) return error(*failure);
    if (v[1] == 0.0) return error(ErrorValue::DivZero);
    return EvalValue::number(std::trunc(v[0] / v[1]));
}

constexpr FunctionEntry kEntries[] = {
    {"DB", db},
    {"DDB", ddb},
    {"SLN", sln},
    {"SYD", syd},
    {"FACT", fact},
    {"COMBIN", choose<true>},
    {"PERMUT", choose<false>},
    {"QUOTIENT", quotient},
};

}  // namespace

std::span<const FunctionEntry> depreciation_counting() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
