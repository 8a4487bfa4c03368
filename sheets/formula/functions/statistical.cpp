// Statistical functions: MODE and MODE.SNGL (MODO, MODO.UNICO), RANK and RANK.EQ (ORDEM), LARGE
// (MAIOR), SMALL (MENOR), MEDIAN (MED), VAR.P (VARP), STDEV.P (DESVPADP), CORREL and PEARSON, and
// COUNTA (CONT.VALORES).
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace ondrel::sheets::formula::functions {
namespace {

// Two numbers closer than this match (an absolute difference).
constexpr double kMatchTolerance = 0x1.0p-52;

EvalResult mode(std::span<const Expr> args, const EvalContext& ctx) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return EvalValue::error(numbers.error());
    if (numbers->empty()) return EvalValue::error(ErrorValue::NotAvailable);
    // Groups in order of first appearance; a number joins the earliest group whose value lies
    // within the tolerance. Groups are indexed by value so that finding the candidates is a
    // range lookup rather than a scan of every group. A number that is not finite never lies
    // within the tolerance of anything (its difference is NaN or infinite), so it never counts.
    struct Group {
        double value;
        std::size_t count;
    };
    std::vector<Group> groups;
    std::multimap<double, std::size_t> by_value;
    for (const double x : *numbers) {
        if (!std::isfinite(x)) continue;
        std::size_t chosen = SIZE_MAX;
        const auto last = by_value.upper_bound(x + 2 * kMatchTolerance);
        for (auto it = by_value.lower_bound(x - 2 * kMatchTolerance); it != last; ++it) {
            if (std::fabs(it->first - x) < kMatchTolerance) chosen = std::min(chosen, it->second);
        }
        if (chosen != SIZE_MAX) {
            ++groups[chosen].count;
            continue;
        }
        by_value.emplace(x, groups.size());
        groups.push_back({x, 1});
    }
    const Group* best = nullptr;
    for (const Group& g : groups) {
        if (g.count >= 2 && (best == nullptr || g.count > best->count)) best = &g;
    }
    if (best == nullptr) return EvalValue::error(ErrorValue::NotAvailable);
    return EvalValue::number(best->value);
}

EvalResult rank(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    const auto list = collect_numbers(args.subspan(1, 1), ctx, false);
    if (!list) return EvalValue::error(list.error());
    if (list->empty()) return EvalValue::error(ErrorValue::Num);
    bool ascending = false;
    if (args.size() == 3) {
        const auto order = arg_number(args, 2, ctx);
        if (!order) return EvalValue::error(order.error());
        const double t = std::trunc(*order);
        ascending = !std::isnan(t) && t != 0.0;
    }
    const bool present = std::any_of(list->begin(), list->end(), [&](double v) { return std::fabs(v - *x) < kMatchTolerance; });
    if (!present) return EvalValue::error(ErrorValue::NotAvailable);
    // Tied values share the best position.
    const auto before = std::count_if(list->begin(), list->end(), [&](double v) { return ascending ? v < *x : v > *x; });
    return EvalValue::number(static_cast<double>(before + 1));
}

template <bool Largest>
EvalResult kth(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto list = collect_numbers(args.subspan(0, 1), ctx, false);
    if (!list) return EvalValue::error(list.error());
    if (list->empty()) return EvalValue::error(ErrorValue::Num);
    const auto k = arg_number(args, 1, ctx);
    if (!k) return EvalValue::error(k.error());
    const double t = std::trunc(*k);
    if (!(t >= 1.0 && t <= static_cast<double>(list->size()))) return EvalValue::error(ErrorValue::Num);
    const std::vector<double> sorted = sorted_numbers(*list);
    const auto i = static_cast<std::size_t>(t) - 1;
    return EvalValue::number(Largest ? sorted[sorted.size() - 1 - i] : sorted[i]);
}

EvalResult median(std::span<const Expr> args, const EvalContext& ctx) {
    const auto list = collect_numbers(args, ctx, false);
    if (!list) return EvalValue::error(list.error());
    if (list->empty()) return EvalValue::error(ErrorValue::Num);
    const std::vector<double> v = sorted_numbers(*list);
    const std::size_t n = v.size();
    if (n % 2 == 1) return EvalValue::number(v[n / 2]);
    return EvalValue::number((v[n / 2 - 1] + v[n / 2]) * 0.5);
}

std::expected<double, ErrorValue> population_variance(std::span<const Expr> args, const EvalContext& ctx) {
    const auto list = collect_numbers(args, ctx, false);
    if (!list) return std::unexpected(list.error());
    if (list->empty()) return std::unexpected(ErrorValue::DivZero);
    const double m = mean(*list);
    double squares = 0.0;
    for (const double x : *list) squares += (x - m) * (x - m);
    return squares / static_cast<double>(list->size());
}

EvalResult var_p(std::span<const Expr> args, const EvalContext& ctx) {
    const auto v = population_variance(args, ctx);
    if (!v) return EvalValue::error(v.error());
    return EvalValue::number(*v);
}

EvalResult stdev_p(std::span<const Expr> args, const EvalContext& ctx) {
    const auto v = population_variance(args, ctx);
    if (!v) return EvalValue::error(v.error());
    return EvalValue::number(std::sqrt(*v));
}

EvalResult correl(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto lists = paired_lists(args, ctx);
    if (!lists) return EvalValue::error(lists.error());
    const std::vector<double>& xs = lists->xs;
    const std::vector<double>& ys = lists->ys;
    const double mx = mean(xs);
    const double my = mean(ys);
    double sxy = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double dx = xs[i] - mx;
        const double dy = ys[i] - my;
        sxy += dy * dx;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx == 0.0 || syy == 0.0) return EvalValue::error(ErrorValue::DivZero);
    return EvalValue::number(sxy / (std::sqrt(syy) * std::sqrt(sxx)));
}

constexpr FunctionEntry kEntries[] = {
    {"MODE", mode},       {"MODE.SNGL", mode},   {"RANK", rank},         {"RANK.EQ", rank},
    {"LARGE", kth<true>}, {"SMALL", kth<false>}, {"MEDIAN", median},     {"VAR.P", var_p},
    {"STDEV.P", stdev_p}, {"CORREL", correl},    {"PEARSON", correl},    {"COUNTA", count_of_values},
};

}  // namespace

std::span<const FunctionEntry> statistical() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
