// Regression and paired sums (second table): RSQ, FORECAST and FORECAST.LINEAR, TREND, LINEST,
// SUMXMY2, SUMX2MY2 and SUMX2PY2.
//
// One independent variable only: known x values given as several columns are joined into one
// list, not taken as separate variables.
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/common_args.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/functions/paired_moments.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

bool omitted(std::span<const Expr> args, std::size_t index) {
    return index >= args.size() || args[index].kind() == ExprKind::Missing;
}

// RSQ (RQUAD): known_y's, known_x's.
EvalResult rsq(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto pairs = read_number_pairs(args, 0, 1, ctx);
    if (!pairs) return error(pairs.error());
    if (pairs->empty()) return error(ErrorValue::DivZero);
    const PairedMoments m = paired_moments(*pairs);
    if (m.sxx == 0.0 || m.syy == 0.0) return error(ErrorValue::DivZero);
    return EvalValue::number(m.sxy * m.sxy / (m.sxx * m.syy));
}

// FORECAST, FORECAST.LINEAR (PREVISAO, PREVISAO.LINEAR): x, known_y's, known_x's. A bad x is the
// result before the ranges are read.
EvalResult forecast(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return error(x.error());
    const auto pairs = read_number_pairs(args, 1, 2, ctx);
    if (!pairs) return error(pairs.error());
    if (pairs->empty()) return error(ErrorValue::DivZero);
    const PairedMoments m = paired_moments(*pairs);
    if (m.sxx == 0.0) return error(ErrorValue::DivZero);
    const double slope = m.sxy / m.sxx;
    return EvalValue::number(*x * slope + (m.mean_y - m.mean_x * slope));
}

// The paired sums take (value of array_x, value of array_y); at one position an error in array_y
// wins, since it is the reader's first argument.
template <double (*Term)(double, double)>
EvalResult paired_sum(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto pairs = read_number_pairs(args, 1, 0, ctx);
    if (!pairs) return error(pairs.error());
    double sum = 0.0;
    for (const NumberPair& p : *pairs) sum += Term(p.x, p.y);
    return EvalValue::number(sum);
}

double difference_squared(double x, double y) { return (x - y) * (x - y); }
double squares_difference(double x, double y) { return x * x - y * y; }
double squares_sum(double x, double y) { return x * x + y * y; }

struct Line {
    double slope = 0.0;
    double intercept = 0.0;
};

std::expected<Line, ErrorValue> linear_fit(const std::vector<double>& xs, const std::vector<double>& ys, bool with_constant) {
    if (xs.size() != ys.size() || xs.empty()) return std::unexpected(ErrorValue::Ref);
    if (!with_constant) {
        double sxx = 0.0;
        double sxy = 0.0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            sxx += xs[i] * xs[i];
            sxy += xs[i] * ys[i];
        }
        if (sxx == 0.0) return std::unexpected(ErrorValue::DivZero);
        return Line{sxy / sxx, 0.0};
    }
    std::vector<NumberPair> pairs;
    pairs.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) pairs.push_back({xs[i], ys[i]});
    const PairedMoments m = paired_moments(pairs);
    if (m.sxx == 0.0) return std::unexpected(ErrorValue::DivZero);
    const double slope = m.sxy / m.sxx;
    return Line{slope, m.mean_y - m.mean_x * slope};
}

std::vector<double> joined(const NumberMatrix& m) {
    std::vector<double> out;
    for (const auto& row : m) out.insert(out.end(), row.begin(), row.end());
    return out;
}

// known_x's, or 1, 2, ..., n when it is missing or omitted.
std::expected<std::vector<double>, ErrorValue> read_known_xs(std::span<const Expr> args, std::size_t n,
                                                             const EvalContext& ctx) {
    if (omitted(args, 1)) {
        std::vector<double> xs(n);
        for (std::size_t i = 0; i < n; ++i) xs[i] = static_cast<double>(i + 1);
        return xs;
    }
    const auto m = read_number_matrix(args, 1, ctx);
    if (!m) return std::unexpected(m.error());
    return joined(*m);
}

// A truth argument: the fallback when missing or omitted; otherwise any value read as a truth
// value (an error value reads as false).
std::expected<bool, ErrorValue> optional_flag(std::span<const Expr> args, std::size_t index, bool fallback,
                                              const EvalContext& ctx) {
    if (omitted(args, index)) return fallback;
    const auto v = eval_node(args[index], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    return to_bool(*v);
}

// The known values of TREND and LINEST, with the row shape of known_y's.
struct KnownValues {
    NumberMatrix y_rows;
    std::vector<double> ys;
    std::vector<double> xs;
};

std::expected<KnownValues, ErrorValue> read_known_values(std::span<const Expr> args, const EvalContext& ctx) {
    auto y_rows = read_number_matrix(args, 0, ctx);
    if (!y_rows) return std::unexpected(y_rows.error());
    KnownValues known;
    known.ys = joined(*y_rows);
    known.y_rows = std::move(*y_rows);
    auto xs = read_known_xs(args, known.ys.size(), ctx);
    if (!xs) return std::unexpected(xs.error());
    known.xs = std::move(*xs);
    return known;
}

// TREND (TENDENCIA): known_y's, [known_x's], [new_x's], [const]. Without new_x's the known x
// values are laid out in the rows of known_y's.
EvalResult trend(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 4) return error(ErrorValue::Value);
    const auto known = read_known_values(args, ctx);
    if (!known) return error(known.error());
    const auto with_constant = optional_flag(args, 3, true, ctx);
    if (!with_constant) return error(with_constant.error());
    const auto line = linear_fit(known->xs, known->ys, *with_constant);
    if (!line) return error(line.error());

    NumberMatrix new_xs;
    if (omitted(args, 2)) {
        std::size_t next = 0;
        for (const auto& row : known->y_rows) {
            auto& out = new_xs.emplace_back();
            for (std::size_t j = 0; j < row.size(); ++j) out.push_back(known->xs[next++]);
        }
    } else {
        auto read = read_number_matrix(args, 2, ctx);
        if (!read) return error(read.error());
        new_xs = std::move(*read);
    }
    for (auto& row : new_xs) {
        for (double& x : row) x = line->slope * x + line->intercept;
    }
    return matrix_to_array(new_xs);
}

EvalValue finite_or_not_available(double n) {
    return std::isfinite(n) ? EvalValue::number(n) : error(ErrorValue::NotAvailable);
}

// LINEST (PROJ.LIN): known_y's, [known_x's], [const], [stats]. With stats, five rows: the
// coefficients, their standard errors, r² and the standard error of y, F and the degrees of
// freedom, and the regression and residual sums of squares.
EvalResult linest(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 4) return error(ErrorValue::Value);
    const auto known = read_known_values(args, ctx);
    if (!known) return error(known.error());
    const auto with_constant = optional_flag(args, 2, true, ctx);
    if (!with_constant) return error(with_constant.error());
    const auto stats = optional_flag(args, 3, false, ctx);
    if (!stats) return error(stats.error());
    const auto line = linear_fit(known->xs, known->ys, *with_constant);
    if (!line) return error(line.error());
    if (!*stats) return EvalValue::array({{EvalValue::number(line->slope), EvalValue::number(line->intercept)}});

    const std::vector<double>& xs = known->xs;
    const std::vector<double>& ys = known->ys;
    const double n = static_cast<double>(ys.size());
    const double df = *with_constant ? n - 2.0 : n - 1.0;
    if (df <= 0.0) return error(ErrorValue::DivZero);
    double mean_x = 0.0;
    double mean_y = 0.0;
    if (*with_constant) {
        for (std::size_t i = 0; i < ys.size(); ++i) {
            mean_x += xs[i];
            mean_y += ys[i];
        }
        mean_x /= n;
        mean_y /= n;
    }
    double ss_resid = 0.0;
    double ss_total = 0.0;
    double sxx = 0.0;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        const double residual = ys[i] - (line->slope * xs[i] + line->intercept);
        ss_resid += residual * residual;
        ss_total += (ys[i] - mean_y) * (ys[i] - mean_y);
        sxx += (xs[i] - mean_x) * (xs[i] - mean_x);
    }
    const double se_y = std::sqrt(ss_resid / df);
    const double se_slope = se_y / std::sqrt(sxx);
    const double se_intercept =
        *with_constant ? std::sqrt(mean_x * mean_x / sxx + 1.0 / n) * se_y : std::numeric_limits<double>::quiet_NaN();
    const double r2 = ss_total == 0.0 ? 1.0 : (ss_total - ss_resid) / ss_total;
    const double f =
        ss_resid == 0.0 ? std::numeric_limits<double>::infinity() : (ss_total - ss_resid) / (ss_resid / df);
    const double ss_reg = ss_total - ss_resid;

    const double table[5][2] = {
        {line->slope, line->intercept}, {se_slope, se_intercept}, {r2, se_y}, {f, df}, {ss_reg, ss_resid}};
    ArrayRows rows;
    for (const auto& pair : table) rows.push_back({finite_or_not_available(pair[0]), finite_or_not_available(pair[1])});
    return EvalValue::array(std::move(rows));
}

constexpr FunctionEntry kEntries[] = {
    {"RSQ", rsq},
    {"FORECAST", forecast},
    {"FORECAST.LINEAR", forecast},
    {"TREND", trend},
    {"LINEST", linest},
    {"SUMXMY2", paired_sum<difference_squared>},
    {"SUMX2MY2", paired_sum<squares_difference>},
    {"SUMX2PY2", paired_sum<squares_sum>},
};

}  // namespace

std::span<const FunctionEntry> regression() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
