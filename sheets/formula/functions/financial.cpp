// Financial functions: the annuity family (NPER, RATE, IPMT, PPMT, CUMIPMT, CUMPRINC), the rate
// conversions (NOMINAL, EFFECT) and the cash-flow family (MIRR, XIRR, XNPV). Every failure is an
// error value; arguments are read strictly left to right and the first failure is the result.
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/annuity.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <cmath>
#include <cstdint>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// Reads arguments in order into `out`; the first failure stops the reading. Absent optional
// arguments keep the value already in `out`.
std::optional<ErrorValue> read_numbers(std::span<const Expr> args, std::span<double> out, const EvalContext& ctx) {
    for (std::size_t i = 0; i < out.size() && i < args.size(); ++i) {
        const auto n = arg_number(args, i, ctx);
        if (!n) return n.error();
        out[i] = *n;
    }
    return std::nullopt;
}

std::int32_t truncate32(double x) { return saturating_cast<std::int32_t>(x); }

std::expected<std::vector<double>, ErrorValue> list_argument(std::span<const Expr> args, std::size_t index,
                                                             const EvalContext& ctx) {
    return collect_numbers(args.subspan(index, 1), ctx, false);
}

// ---- annuity family ----------------------------------------------------------------------

// The value after k whole periods, with the payment of the whole annuity.
double value_after(double rate, double k, double payment, double pv, bool begin) {
    const double growth = std::pow(1.0 + rate, k);
    const double a = begin ? 1.0 + rate : 1.0;
    return -(pv * growth + payment * a * (growth - 1.0) / rate);
}

// Interest part of period `per`: nothing at a rate of exactly 0, else the rate times the value
// after the previous period. Paid in advance, the first payment carries no interest, and the
// payment of period `per` settles the interest earned since the previous payment, i.e. on the
// value after per - 1 periods without that period's growth; counting the growth would leave
// part of the loan never repaid by the principal parts.
double interest_part(double rate, double per, double nper, double pv, double fv, bool begin) {
    if (begin && per == 1.0) return 0.0;
    if (rate == 0.0) return 0.0;
    const double payment = annuity_payment(rate, nper, pv, fv, begin);
    const double interest = rate * value_after(rate, per - 1.0, payment, pv, begin);
    return begin ? interest / (1.0 + rate) : interest;
}

double principal_part(double rate, double per, double nper, double pv, double fv, bool begin) {
    return annuity_payment(rate, nper, pv, fv, begin) - interest_part(rate, per, nper, pv, fv, begin);
}

// NPER: rate, pmt, pv, [fv], [type].
EvalResult nper(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 5) return error(ErrorValue::Value);
    double v[5] = {0, 0, 0, 0, 0};
    if (auto e = read_numbers(args, v, ctx)) return error(*e);
    const double rate = v[0], payment = v[1], pv = v[2], fv = v[3];
    if (rate != 0.0 || std::isnan(rate)) {
        const double a = payments_at_beginning(v[4]) ? 1.0 + rate : 1.0;
        const double ratio = (payment * a - fv * rate) / (pv * rate + payment * a);
        if (!(ratio > 0.0)) return error(ErrorValue::Num);
        const double periods = std::log(ratio) / std::log(1.0 + rate);
        if (!std::isfinite(periods)) return error(ErrorValue::Num);
        return EvalValue::number(periods);
    }
    if (payment == 0.0) return error(ErrorValue::Num);
    return EvalValue::number(-(pv + fv) / payment);
}

// The balance equation RATE solves: zero at the rate that makes the payments repay pv to fv.
double rate_target(double r, double nper, double payment, double pv, double fv, bool begin) {
    if (std::fabs(r) < 1e-12) return payment * nper + pv + fv;
    const double growth = std::pow(1.0 + r, nper);
    const double a = begin ? 1.0 + r : 1.0;
    return pv * growth + payment * a * (growth - 1.0) / r + fv;
}

// RATE (TAXA): Newton's method with a forward-difference slope, at most 50 steps.
EvalResult rate(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 6) return error(ErrorValue::Value);
    double v[6] = {0, 0, 0, 0, 0, 0.1};
    if (auto e = read_numbers(args, v, ctx)) return error(*e);
    const double periods = v[0], payment = v[1], pv = v[2], fv = v[3];
    const bool begin = payments_at_beginning(v[4]);
    double r = v[5];
    for (int step = 0; step < 50; ++step) {
        const double h = std::fmax(std::fabs(r) * 1e-6, 1e-6);
        const double f = rate_target(r, periods, payment, pv, fv, begin);
        const double slope = (rate_target(r + h, periods, payment, pv, fv, begin) - f) / h;
        if (std::fabs(slope) < 1e-14) return error(ErrorValue::Num);
        const double next = r - f / slope;
        if (std::fabs(next - r) < 1e-7) return EvalValue::number(next);
        r = next;
    }
    return error(ErrorValue::Num);
}

// IPMT and PPMT: rate, per, nper, pv, [fv], [type].
template <double (*Part)(double, double, double, double, double, bool)>
EvalResult period_part(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 4 || args.size() > 6) return error(ErrorValue::Value);
    double v[6] = {0, 0, 0, 0, 0, 0};
    if (auto e = read_numbers(args, v, ctx)) return error(*e);
    const std::int32_t per = truncate32(v[1]);
    const std::int32_t periods = truncate32(v[2]);
    if (per <= 0 || periods < per) return error(ErrorValue::Num);
    return EvalValue::number(Part(v[0], per, periods, v[3], v[4], payments_at_beginning(v[5])));
}

// Spans of periods up to this length are summed period by period; longer ones (which only a
// mistyped argument produces) use the closed form of the same sum, so that one cell cannot keep
// the recalculation busy for minutes.
constexpr std::int64_t kSummedPeriods = 100000;

// The sum of the interest parts of periods first..last, as the closed form of the geometric sums
// behind them; for a rate other than 0.
double interest_over_periods(double rate, std::int32_t first, std::int32_t last, double nper, double pv, bool begin) {
    // The interest part of period k is -rate * B(k - 1) / a, B(j) = pv*g^j + payment*a*(g^j - 1)/rate
    // with g = 1 + rate and a = g for payments in advance (whose first period has none), else 1.
    const std::int64_t from = (begin && first == 1) ? 2 : first;
    if (from > last) return 0.0;
    const double payment = annuity_payment(rate, nper, pv, 0.0, begin);
    const double g = 1.0 + rate;
    const double a = begin ? g : 1.0;
    const double count = static_cast<double>(last - from + 1);
    // sum of g^j for j = from-1 .. last-1
    const double powers = (std::pow(g, static_cast<double>(last)) - std::pow(g, static_cast<double>(from - 1))) / rate;
    const double balances = pv * powers + payment * a * (powers - count) / rate;
    return -rate * balances / a;
}

// CUMIPMT and CUMPRINC: rate, nper, pv, start_period, end_period, type.
template <bool Interest>
EvalResult cumulative(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 6) return error(ErrorValue::Value);
    double v[6] = {0, 0, 0, 0, 0, 0};
    if (auto e = read_numbers(args, v, ctx)) return error(*e);
    const double r = v[0], pv = v[2];
    const std::int32_t periods = truncate32(v[1]);
    const std::int32_t first = truncate32(v[3]);
    const std::int32_t last = truncate32(v[4]);
    const bool begin = payments_at_beginning(v[5]);
    if (last < first || first <= 0 || periods < last) return error(ErrorValue::Num);

    const std::int64_t span = static_cast<std::int64_t>(last) - first + 1;
    if (span > kSummedPeriods) {
        const double interest = r == 0.0 ? 0.0 : interest_over_periods(r, first, last, periods, pv, begin);
        if (Interest) return EvalValue::number(interest);
        const double payment = annuity_payment(r, periods, pv, 0.0, begin);
        return EvalValue::number(static_cast<double>(span) * payment - interest);
    }
    double total = 0.0;
    for (std::int64_t k = first; k <= last; ++k) {
        const double per = static_cast<double>(k);
        total += Interest ? interest_part(r, per, periods, pv, 0.0, begin)
                          : principal_part(r, per, periods, pv, 0.0, begin);
    }
    return EvalValue::number(total);
}

// ---- rate conversions --------------------------------------------------------------------

// NOMINAL and EFFECT: a rate and the compounding periods per year (truncated).
template <bool Nominal>
EvalResult rate_conversion(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    double v[2] = {0, 0};
    if (auto e = read_numbers(args, v, ctx)) return error(*e);
    const double given = v[0];
    const double per_year = std::trunc(v[1]);
    if (given <= -1.0 || per_year < 1.0) return error(ErrorValue::Num);
    if (Nominal) return EvalValue::number((std::pow(1.0 + given, 1.0 / per_year) - 1.0) * per_year);
    return EvalValue::number(std::pow(1.0 + given / per_year, per_year) - 1.0);
}

// ---- cash-flow family --------------------------------------------------------------------

bool has_both_signs(const std::vector<double>& values) {
    bool positive = false;
    bool negative = false;
    for (double x : values) {
        positive = positive || x > 0.0;
        negative = negative || x < 0.0;
    }
    return positive && negative;
}

// MIRR (MTIR): outflows discounted at the finance rate, inflows compounded at the reinvestment
// rate, periods numbered from 0.
EvalResult mirr(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    const auto values = list_argument(args, 0, ctx);
    if (!values) return error(values.error());
    const auto finance = arg_number(args, 1, ctx);
    if (!finance) return error(finance.error());
    const auto reinvest = arg_number(args, 2, ctx);
    if (!reinvest) return error(reinvest.error());
    const std::size_t m = values->size();
    if (m <= 1) return error(ErrorValue::Num);
    if (!has_both_signs(*values)) return error(ErrorValue::DivZero);
    double outflows = 0.0;
    double inflows = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double x = (*values)[i];
        if (x < 0.0) outflows += x / std::pow(1.0 + *finance, static_cast<double>(i));
        if (x > 0.0) inflows += x * std::pow(1.0 + *reinvest, static_cast<double>(m - 1 - i));
    }
    if (outflows == 0.0) return error(ErrorValue::DivZero);
    const double ratio = -inflows / outflows;
    if (ratio <= 0.0) return error(ErrorValue::Num);
    return EvalValue::number(std::pow(ratio, 1.0 / static_cast<double>(m - 1)) - 1.0);
}

// Values and their dates as two lists of numbers.
struct DatedFlows {
    std::vector<double> values;
    std::vector<double> dates;
};

std::expected<DatedFlows, ErrorValue> dated_flows(std::span<const Expr> args, std::size_t first,
                                                  const EvalContext& ctx) {
    auto values = list_argument(args, first, ctx);
    if (!values) return std::unexpected(values.error());
    auto dates = list_argument(args, first + 1, ctx);
    if (!dates) return std::unexpected(dates.error());
    return DatedFlows{std::move(*values), std::move(*dates)};
}

// XIRR (XTIR): Newton's method on the net present value over years of 365 days from the first
// date, at most 100 steps.
EvalResult xirr(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    const auto flows = dated_flows(args, 0, ctx);
    if (!flows) return error(flows.error());
    const auto& v = flows->values;
    const auto& d = flows->dates;
    if (v.size() < 2 || v.size() != d.size()) return error(ErrorValue::Num);
    if (!has_both_signs(v)) return error(ErrorValue::Num);
    double r = 0.1;
    if (args.size() == 3) {
        const auto guess = arg_number(args, 2, ctx);
        if (!guess) return error(guess.error());
        if (!(*guess <= -1.0)) r = *guess;
    }
    std::vector<double> years(v.size());
    for (std::size_t k = 0; k < v.size(); ++k) years[k] = (d[k] - d[0]) / 365.0;
    for (int step = 0; step < 100; ++step) {
        double value = 0.0;
        double slope = 0.0;
        for (std::size_t k = 0; k < v.size(); ++k) {
            const double t = years[k];
            value += v[k] / std::pow(1.0 + r, t);
            if (t != 0.0) slope -= v[k] * t / std::pow(1.0 + r, t + 1.0);
        }
        if (std::fabs(slope) < 1e-14) return error(ErrorValue::Num);
        const double next = r - value / slope;
        if (!std::isfinite(next)) return error(ErrorValue::Num);
        if (std::fabs(next - r) < 1e-7) return EvalValue::number(next);
        if (next <= -1.0) return error(ErrorValue::Num);
        r = next;
    }
    return error(ErrorValue::Num);
}

// XNPV (XVPL): rate, values, dates; no sign condition on the values.
EvalResult xnpv(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    const auto rate = arg_number(args, 0, ctx);
    if (!rate) return error(rate.error());
    const auto flows = dated_flows(args, 1, ctx);
    if (!flows) return error(flows.error());
    const auto& v = flows->values;
    const auto& d = flows->dates;
    if (v.empty() || *rate <= -1.0 || v.size() != d.size()) return error(ErrorValue::Num);
    double total = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) total += v[i] / std::pow(1.0 + *rate, (d[i] - d[0]) / 365.0);
    return EvalValue::number(total);
}

constexpr FunctionEntry kEntries[] = {
    {"NPER", nper},
    {"RATE", rate},
    {"IPMT", period_part<interest_part>},
    {"PPMT", period_part<principal_part>},
    {"CUMIPMT", cumulative<true>},
    {"CUMPRINC", cumulative<false>},
    {"NOMINAL", rate_conversion<true>},
    {"EFFECT", rate_conversion<false>},
    {"MIRR", mirr},
    {"XIRR", xirr},
    {"XNPV", xnpv},
};

}  // namespace

std::span<const FunctionEntry> financial() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
