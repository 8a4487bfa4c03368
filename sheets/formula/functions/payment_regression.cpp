// Payment, cash-flow and regression functions: PMT, NPV, IRR, the sample variance behind VAR,
// VAR.S, STDEV and STDEV.S, and the least-squares line of INTERCEPT, SLOPE and STEYX (these three
// belong to the second table).
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/common_args.hpp"
#include "sheets/formula/functions/annuity.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/functions/paired_moments.hpp"

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// Optional trailing argument: its default when absent, else read like any scalar.
std::expected<double, ErrorValue> optional_number(std::span<const Expr> args, std::size_t index, double fallback,
                                                  const EvalContext& ctx) {
    if (index >= args.size()) return fallback;
    return arg_number(args, index, ctx);
}

// PMT (PGTO): rate, nper, pv, [fv], [type].
EvalResult pmt(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 5) return error(ErrorValue::Value);
    const auto rate = arg_number(args, 0, ctx);
    if (!rate) return error(rate.error());
    const auto nper = arg_number(args, 1, ctx);
    if (!nper) return error(nper.error());
    const auto pv = arg_number(args, 2, ctx);
    if (!pv) return error(pv.error());
    const auto fv = optional_number(args, 3, 0.0, ctx);
    if (!fv) return error(fv.error());
    const auto type = optional_number(args, 4, 0.0, ctx);
    if (!type) return error(type.error());
    // No periods: there is no payment to speak of, and no error either.
    if (*nper == 0.0) return EvalValue::number(std::numeric_limits<double>::quiet_NaN());
    return EvalValue::number(annuity_payment(*rate, *nper, *pv, *fv, payments_at_beginning(*type)));
}

// NPV (VPL): the values of arguments 2 onward discounted at the rate, the first one period away.
EvalResult npv(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2) return error(ErrorValue::Value);
    const auto rate = arg_number(args, 0, ctx);
    if (!rate) return error(rate.error());
    const auto values = collect_numbers(args.subspan(1), ctx, false);
    if (!values) return error(values.error());
    double total = 0.0;
    for (std::size_t i = 0; i < values->size(); ++i) {
        total += (*values)[i] / std::pow(1.0 + *rate, static_cast<double>(i + 1));
    }
    return EvalValue::number(total);
}

// IRR (TIR): Newton's method on the net present value of the cash flows. A written range as the
// first argument takes an optional guess after it; any other first argument makes every
// argument a cash flow (IRR(-100, 110) has no guess).
EvalResult irr(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    std::expected<std::vector<double>, ErrorValue> flows;
    double guess = 0.1;
    if (args[0].kind() == ExprKind::Range) {
        flows = collect_numbers(args.first(1), ctx, false);
        if (!flows) return error(flows.error());
        if (args.size() == 2) {
            const auto g = arg_number(args, 1, ctx);
            if (!g) return error(g.error());
            guess = *g;
        }
    } else {
        flows = collect_numbers(args, ctx, false);
        if (!flows) return error(flows.error());
    }
    if (flows->size() < 2) return error(ErrorValue::Num);

    double r = guess;
    for (int step = 0; step < 50; ++step) {
        double f = 0.0;
        double d = 0.0;
        for (std::size_t t = 0; t < flows->size(); ++t) {
            const double c = (*flows)[t];
            const double tt = static_cast<double>(t);
            f += c / std::pow(1.0 + r, tt);
            if (t > 0) d -= tt * c / std::pow(1.0 + r, tt + 1.0);
        }
        if (std::fabs(d) < 1e-14) return error(ErrorValue::Num);
        const double next = r - f / d;
        if (std::fabs(next - r) < 1e-7) return EvalValue::number(next);
        r = next;
    }
    return error(ErrorValue::Num);
}

// Sample variance of the numbers of all arguments (two passes over the numbers).
std::expected<double, ErrorValue> sample_variance(std::span<const Expr> args, const EvalContext& ctx) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return std::unexpected(numbers.error());
    if (numbers->size() < 2) return std::unexpected(ErrorValue::DivZero);
    double sum = 0.0;
    for (double x : *numbers) sum += x;
    const double n = static_cast<double>(numbers->size());
    const double mean = sum / n;
    double squares = 0.0;
    for (double x : *numbers) squares += (x - mean) * (x - mean);
    return squares / (n - 1.0);
}

EvalResult var_s(std::span<const Expr> args, const EvalContext& ctx) {
    const auto v = sample_variance(args, ctx);
    return v ? EvalValue::number(*v) : error(v.error());
}

EvalResult stdev_s(std::span<const Expr> args, const EvalContext& ctx) {
    const auto v = sample_variance(args, ctx);
    return v ? EvalValue::number(std::sqrt(*v)) : error(v.error());
}

// Pairs from known_y's (argument 1) and known_x's (argument 2); no pairs, or x values that do not
// vary, give #DIV/0!.
std::expected<PairedMoments, ErrorValue> line_moments(std::span<const Expr> args, const EvalContext& ctx) {
    const auto pairs = read_number_pairs(args, 0, 1, ctx);
    if (!pairs) return std::unexpected(pairs.error());
    if (pairs->empty()) return std::unexpected(ErrorValue::DivZero);
    const PairedMoments m = paired_moments(*pairs);
    if (m.sxx == 0.0) return std::unexpected(ErrorValue::DivZero);
    return m;
}

template <double (*Result)(const PairedMoments&)>
EvalResult line_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto m = line_moments(args, ctx);
    if (!m) return error(m.error());
    return EvalValue::number(Result(*m));
}

double slope_of(const PairedMoments& m) { return m.sxy / m.sxx; }
double intercept_of(const PairedMoments& m) { return m.mean_y - (m.sxy / m.sxx) * m.mean_x; }

// STEYX (EPADYX): the standard error of the predicted y; it needs three pairs.
EvalResult steyx(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto m = line_moments(args, ctx);
    if (!m) return error(m.error());
    if (m->n < 3.0) return error(ErrorValue::DivZero);
    const double residual = (m->syy - m->sxy * m->sxy / m->sxx) / (m->n - 2.0);
    return EvalValue::number(std::sqrt(std::fmax(0.0, residual)));
}

constexpr FunctionEntry kEntries[] = {
    {"PMT", pmt},
    {"NPV", npv},
    {"IRR", irr},
    {"VAR", var_s},
    {"VAR.S", var_s},
    {"STDEV", stdev_s},
    {"STDEV.S", stdev_s},
    {"INTERCEPT", line_function<intercept_of>},
    {"SLOPE", line_function<slope_of>},
    {"STEYX", steyx},
};

}  // namespace

std::span<const FunctionEntry> payment_regression() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
