// Arithmetic and logical functions: ABS, INT, MOD, ODD, EVEN, LOG, GCD, LCM, MAX, MIN, SUM, AND,
// NOT, XOR and IFS. The single-number functions read their argument with arg_number, the list
// functions collect the numbers of all arguments (strictly: a direct text that is no number is
// #VALUE!), and the logical ones read each value's truth (logical_truth).
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/truth.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

template <class F>
EvalResult one_number(std::span<const Expr> args, const EvalContext& ctx, F&& f) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return error(x.error());
    return EvalValue::number(f(*x));
}

EvalResult abs_function(std::span<const Expr> args, const EvalContext& ctx) {
    return one_number(args, ctx, [](double x) { return std::fabs(x); });
}

EvalResult int_function(std::span<const Expr> args, const EvalContext& ctx) {
    return one_number(args, ctx, [](double x) { return std::floor(x); });
}

bool is_odd_integer(double v) { return std::fmod(v, 2.0) != 0.0; }
bool is_even_integer(double v) { return std::fmod(v, 2.0) == 0.0; }

// Away from zero to an integer, then one further when it has the wrong parity.
double round_to_parity(double x, bool odd) {
    const double v = x > 0.0 ? std::ceil(x) : std::floor(x);
    const bool wrong = odd ? is_even_integer(v) : is_odd_integer(v);
    if (!wrong) return v;
    return v + (x > 0.0 ? 1.0 : -1.0);
}

EvalResult odd(std::span<const Expr> args, const EvalContext& ctx) {
    return one_number(args, ctx, [](double x) { return x == 0.0 ? 1.0 : round_to_parity(x, true); });
}

EvalResult even(std::span<const Expr> args, const EvalContext& ctx) {
    return one_number(args, ctx, [](double x) { return x == 0.0 ? 0.0 : round_to_parity(x, false); });
}

// MOD: the remainder takes the divisor's sign (MOD(-3;2) is 1).
EvalResult mod(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return error(x.error());
    const auto d = arg_number(args, 1, ctx);
    if (!d) return error(d.error());
    if (*d == 0.0) return error(ErrorValue::DivZero);
    return EvalValue::number(*x - std::floor(*x / *d) * *d);
}

bool near(double a, double b) { return std::fabs(a - b) <= 0x1p-52; }

EvalResult log_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return error(x.error());
    if (!(*x > 0.0)) return error(ErrorValue::Num);
    double base = 10.0;
    if (args.size() == 2) {
        const auto b = arg_number(args, 1, ctx);
        if (!b) return error(b.error());
        if (!(*b > 0.0)) return error(ErrorValue::Num);
        base = *b;
    }
    if (near(base, 1.0)) return error(ErrorValue::Num);
    if (near(base, 10.0)) return EvalValue::number(std::log10(*x));
    if (near(base, 2.0)) return EvalValue::number(std::log2(*x));
    if (near(base, std::numbers::e)) return EvalValue::number(std::log(*x));
    return EvalValue::number(std::log(*x) / std::log(base));
}

// GCD and LCM read whole numbers: negative or non-finite values are #NUM!, others truncated and
// saturated to 64 bits.
std::expected<std::uint64_t, ErrorValue> whole(double x) {
    if (x < 0.0 || !std::isfinite(x)) return std::unexpected(ErrorValue::Num);
    const double t = std::trunc(x);
    if (t >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(t);
}

EvalResult gcd_function(std::span<const Expr> args, const EvalContext& ctx) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return error(numbers.error());
    if (numbers->empty()) return error(ErrorValue::Value);
    std::uint64_t g = 0;
    for (double x : *numbers) {
        const auto n = whole(x);
        if (!n) return error(n.error());
        g = std::gcd(g, *n);
    }
    return EvalValue::number(static_cast<double>(g));
}

// LCM: a zero ends the work at once with 0 (later numbers are not even checked).
EvalResult lcm_function(std::span<const Expr> args, const EvalContext& ctx) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return error(numbers.error());
    if (numbers->empty()) return error(ErrorValue::Value);
    std::uint64_t l = 1;
    for (double x : *numbers) {
        const auto n = whole(x);
        if (!n) return error(n.error());
        if (*n == 0) return EvalValue::number(0.0);
        std::uint64_t product = 0;
        if (__builtin_mul_overflow(l / std::gcd(l, *n), *n, &product)) return error(ErrorValue::Num);
        l = product;
    }
    return EvalValue::number(static_cast<double>(l));
}

// MAX and MIN ignore a NaN in favour of the other value; no numbers gives 0.
template <double (*Pick)(double, double)>
EvalResult extreme(std::span<const Expr> args, const EvalContext& ctx, double start) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return error(numbers.error());
    if (numbers->empty()) return EvalValue::number(0.0);
    double acc = start;
    for (double x : *numbers) acc = Pick(acc, x);
    return EvalValue::number(acc);
}

double fmax_pick(double a, double b) { return std::fmax(a, b); }
double fmin_pick(double a, double b) { return std::fmin(a, b); }

EvalResult max_function(std::span<const Expr> args, const EvalContext& ctx) {
    return extreme<fmax_pick>(args, ctx, -std::numeric_limits<double>::infinity());
}

EvalResult min_function(std::span<const Expr> args, const EvalContext& ctx) {
    return extreme<fmin_pick>(args, ctx, std::numeric_limits<double>::infinity());
}

class Summer final : public NumberSink {
public:
    void add(double n) override { total += n; }
    double total = 0.0;
};

// SUM (SOMA): the numbers of all arguments added from left to right; none gives 0.
EvalResult sum(std::span<const Expr> args, const EvalContext& ctx) {
    Summer summer;
    if (const auto failure = visit_numbers(args, ctx, false, summer)) return error(*failure);
    return EvalValue::number(summer.total);
}

// The truth of argument i; an evaluation failure is #VALUE!, an error value is returned.
std::expected<bool, ErrorValue> truth_at(std::span<const Expr> args, std::size_t i, const EvalContext& ctx) {
    const auto v = eval_node(args[i], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    return logical_truth(*v);
}

// The true and false values of argument i, an array's elements each counted.
std::expected<TruthCounts, ErrorValue> truths_at(std::span<const Expr> args, std::size_t i, const EvalContext& ctx) {
    const auto v = eval_node(args[i], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    return truth_counts(*v);
}

// AND (E): the first false argument decides; an error met before it is the result.
EvalResult and_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto truths = truths_at(args, i, ctx);
        if (!truths) return error(truths.error());
        if (truths->false_count > 0) return EvalValue::boolean(false);
    }
    return EvalValue::boolean(true);
}

EvalResult not_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto truth = truth_at(args, 0, ctx);
    if (!truth) return error(truth.error());
    return EvalValue::boolean(!*truth);
}

// XOR (XOU): every argument is read; TRUE when an odd number of them is true.
EvalResult xor_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    bool odd_count = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto truths = truths_at(args, i, ctx);
        if (!truths) return error(truths.error());
        odd_count = odd_count != (truths->true_count % 2 == 1);
    }
    return EvalValue::boolean(odd_count);
}

// IFS (SES): an error condition counts as false; no true condition is #N/A.
EvalResult ifs(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() % 2 != 0) return error(ErrorValue::Value);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const auto condition = eval_node(args[i], ctx);
        if (!condition) return error(ErrorValue::Value);
        // A condition reached that is an error, or no truth value at all, is the result.
        if (condition->is_error()) return *condition;
        const auto truth = logical_truth(*condition);
        if (!truth) return error(ErrorValue::Value);
        if (!*truth) continue;
        auto value = eval_node(args[i + 1], ctx);
        if (!value) return error(ErrorValue::Value);
        return value;
    }
    return error(ErrorValue::NotAvailable);
}

constexpr FunctionEntry kEntries[] = {
    {"ABS", abs_function}, {"INT", int_function}, {"MOD", mod},           {"ODD", odd},
    {"EVEN", even},        {"LOG", log_function}, {"GCD", gcd_function},  {"LCM", lcm_function},
    {"MAX", max_function}, {"MIN", min_function}, {"SUM", sum},           {"AND", and_function},
    {"NOT", not_function}, {"XOR", xor_function}, {"IFS", ifs},
};

}  // namespace

std::span<const FunctionEntry> arithmetic_logical() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
