// Aggregate, reference and financial functions of the dispatcher: AVERAGE (and AVG), COUNT,
// SUBTOTAL, PERCENTILE and PERCENTILE.INC, ROW, COLUMN, ROWS, COLUMNS, RANDBETWEEN, FV, PV and
// NETWORKDAYS. Every failure is an error value; arguments are read left to right and the first
// failure is the result.
#include "core/float.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/annuity.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/random.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/statistics.hpp"
#include "sheets/formula/working_days.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// The running value starts beyond every number and a NaN never sticks: a number replaces it when
// it is further out or when the running value is NaN. No numbers is 0.
template <bool Largest>
EvalResult extreme_of_arguments(std::span<const Expr> args, const EvalContext& ctx) {
    const auto numbers = collect_numbers(args, ctx, false);
    if (!numbers) return error(numbers.error());
    if (numbers->empty()) return EvalValue::number(0.0);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double acc = Largest ? -inf : inf;
    for (const double x : *numbers) {
        if (std::isnan(acc) || (Largest ? x > acc : x < acc)) acc = x;
    }
    return EvalValue::number(acc);
}

// PERCENTILE and PERCENTILE.INC (PERCENTIL): only the first argument is collected.
EvalResult percentile(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto numbers = collect_numbers(args.first(1), ctx, false);
    if (!numbers) return error(numbers.error());
    if (numbers->empty()) return error(ErrorValue::Num);
    const auto p = arg_number(args, 1, ctx);
    if (!p) return error(p.error());
    const auto result = percentile_inclusive(*numbers, *p);
    if (!result) return error(result.error());
    return EvalValue::number(*result);
}

// ROW (LIN) and COLUMN (COL) read the reference as written, never its cells: only a cell or a
// cell range has a position (a name or a whole column has none here).
template <bool Row>
EvalResult position(std::span<const Expr> args, const EvalContext&) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto top_left = reference_top_left(args[0]);
    if (!top_left) return error(ErrorValue::Value);
    const std::uint64_t index = Row ? top_left->first : top_left->second;
    return EvalValue::number(static_cast<double>(index) + 1.0);
}

// ROWS (LINS) and COLUMNS (COLS): the extent of a reference, a defined name or an array.
template <bool Rows>
EvalResult extent(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto dimensions = reference_dimensions(args[0], ctx);
    if (!dimensions) return error(ErrorValue::Value);
    return EvalValue::number(static_cast<double>(Rows ? dimensions->first : dimensions->second));
}

// RANDBETWEEN (ALEATÓRIOENTRE): one draw of the random source, reduced into [bottom, top].
EvalResult randbetween(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto low = arg_number(args, 0, ctx);
    if (!low) return error(low.error());
    const auto high = arg_number(args, 1, ctx);
    if (!high) return error(high.error());
    const auto bottom = saturating_cast<std::int64_t>(std::ceil(*low));
    const auto top = saturating_cast<std::int64_t>(std::floor(*high));
    if (top < bottom) return error(ErrorValue::Num);
    const std::uint64_t z = random_draw(ctx);
    const std::uint64_t span = static_cast<std::uint64_t>(top) - static_cast<std::uint64_t>(bottom) + 1;
    // A span of every 64-bit integer wraps to 0: the draw itself is then the offset.
    const std::uint64_t offset = span == 0 ? z : z % span;
    return EvalValue::number(static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint64_t>(bottom) + offset)));
}

// FV (VF) and PV (VP): rate, nper, pmt, [pv or fv], [type]. Money paid out is negative. Results
// may be infinite or NaN; they are returned as they are.
template <bool Future>
EvalResult annuity_value(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 5) return error(ErrorValue::Value);
    double v[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto n = arg_number(args, i, ctx);
        if (!n) return error(n.error());
        v[i] = *n;
    }
    const double rate = v[0];
    const double nper = v[1];
    const double pmt = v[2];
    const double other = v[3];  // pv for FV, fv for PV
    const double b = args.size() == 5 && payments_at_beginning(v[4]) ? 1.0 + rate : 1.0;
    if (rate == 0.0) return EvalValue::number(-(nper * pmt + other));
    const double f = std::pow(1.0 + rate, nper);
    const double paid = (f - 1.0) * pmt * b / rate;
    return EvalValue::number(Future ? -(paid + other * f) : -(paid + other) / f);
}

// NETWORKDAYS (DIATRABALHOTOTAL): working days from start to end, both included, Saturdays,
// Sundays and holidays left out; negative when the end comes first.
EvalResult networkdays(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return error(ErrorValue::Value);
    std::int64_t ends[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto n = arg_number(args, i, ctx);
        if (!n) return error(n.error());
        ends[i] = saturating_cast<std::int64_t>(*n);
    }
    std::vector<std::int64_t> holidays;
    if (args.size() == 3) {
        const auto collected = collect_numbers(args.subspan(2), ctx, false);
        if (!collected) return error(collected.error());
        holidays.reserve(collected->size());
        for (const double h : *collected) holidays.push_back(saturating_cast<std::int64_t>(h));
    }
    const WorkingDays calendar(kSaturdaySunday, holidays);
    const auto [first, last] = std::minmax(ends[0], ends[1]);
    const double days = calendar.count(first, last);
    return EvalValue::number(ends[1] < ends[0] ? -days : days);
}

constexpr FunctionEntry kEntries[] = {
    {"AVERAGE", average_of_arguments},
    {"AVG", average_of_arguments},
    {"COUNT", count_of_numbers},
    {"PERCENTILE", percentile},
    {"PERCENTILE.INC", percentile},
    {"ROW", position<true>},
    {"COLUMN", position<false>},
    {"ROWS", extent<true>},
    {"COLUMNS", extent<false>},
    {"RANDBETWEEN", randbetween},
    {"FV", annuity_value<true>},
    {"PV", annuity_value<false>},
    {"NETWORKDAYS", networkdays},
};

}  // namespace

std::span<const FunctionEntry> aggregate_reference() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
