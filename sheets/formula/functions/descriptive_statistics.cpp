// Descriptive statistics of the second table: MAXA (MÁXIMOA), MINA (MÍNIMOA), AVERAGEA (MÉDIAA),
// VARA and STDEVA (DESVPADA), which count the texts and booleans found in references instead of
// skipping them; AVEDEV (DESV.MÉDIO), DEVSQ (DESVQ), GEOMEAN (MÉDIA.GEOMÉTRICA), HARMEAN
// (MÉDIA.HARMÔNICA) and TRIMMEAN (MÉDIA.INTERNA); RANK.AVG (ORDEM.MÉD); FREQUENCY (FREQUÊNCIA);
// and COUNTBLANK (CONTAR.VAZIO).
#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/reference_argument.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/statistics.hpp"
#include "sheets/model/a1.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

using Numbers = std::expected<std::vector<double>, ErrorValue>;

// A stored cell as the A-functions count it: a text (or a date-time that does not read) is 0, a
// boolean 1 or 0, an empty cell nothing, an error cell the failure.
std::optional<ErrorValue> add_cell_a(const CellValue& stored, std::vector<double>& out) {
    CellValue scratch;
    const CellValue& cell = evaluation_view(stored, scratch);
    switch (cell.kind()) {
        case CellValueKind::number: out.push_back(cell.as_number()); break;
        case CellValueKind::boolean: out.push_back(cell.as_bool() ? 1.0 : 0.0); break;
        case CellValueKind::string:
        case CellValueKind::datetime: out.push_back(0.0); break;
        case CellValueKind::empty: break;
        case CellValueKind::error: return error_from_text(cell.text());
    }
    return std::nullopt;
}

std::optional<ErrorValue> add_range_a(const RangeExpr& range, const EvalContext& ctx, std::vector<double>& out) {
    const auto resolved = resolve_range(range, ctx);
    if (!resolved) return resolved.error();
    std::optional<ErrorValue> failure;
    if (resolved->external) {
        for (const auto& row : *resolved->external) {
            for (const auto& cell : row) {
                if ((failure = add_cell_a(cell, out))) return failure;
            }
        }
        return std::nullopt;
    }
    // Empty cells add nothing, so the stored cells are all there is to read.
    for (const SheetRect& rect : resolved->rects) {
        for_each_stored_cell(rect, [&](std::uint64_t, std::uint64_t, const CellValue& cell) {
            failure = add_cell_a(cell, out);
            return !failure;
        });
        if (failure) return failure;
    }
    return std::nullopt;
}

// A value written in the formula (or computed): a text must read as a number, while the texts
// of an array count as 0 like those of a range.
std::optional<ErrorValue> add_value_a(const EvalValue& v, std::vector<double>& out) {
    switch (v.kind()) {
        case ValueKind::Number: out.push_back(v.as_number()); return std::nullopt;
        case ValueKind::Text: {
            const auto n = parse_plain_number(text::trim(v.as_text()));
            if (!n) return ErrorValue::Value;
            out.push_back(*n);
            return std::nullopt;
        }
        case ValueKind::Bool: out.push_back(v.as_bool() ? 1.0 : 0.0); return std::nullopt;
        case ValueKind::Error: return v.as_error();
        case ValueKind::Empty: return std::nullopt;
        case ValueKind::Array:
            for (const auto& row : v.as_array()) {
                for (const EvalValue& e : row) {
                    if (e.is_number()) out.push_back(e.as_number());
                    else if (e.is_text()) out.push_back(0.0);
                    else if (e.is_bool()) out.push_back(e.as_bool() ? 1.0 : 0.0);
                    else if (e.is_error()) return e.as_error();
                }
            }
            return std::nullopt;
    }
    return std::nullopt;
}

// The numbers MAXA, MINA, AVERAGEA, VARA and STDEVA take from their arguments, in order; the
// first error met is the failure.
Numbers collect_values_a(std::span<const Expr> args, const EvalContext& ctx) {
    std::vector<double> out;
    for (const Expr& arg : args) {
        if (const auto range = reference_argument(arg, ctx)) {
            if (!*range) return std::unexpected(range->error());
            if (const auto failure = add_range_a(**range, ctx, out)) return std::unexpected(*failure);
            continue;
        }
        const auto v = eval_node(arg, ctx);
        if (!v) return std::unexpected(ErrorValue::Value);
        if (const auto failure = add_value_a(*v, out)) return std::unexpected(*failure);
    }
    return out;
}

template <bool Largest>
EvalResult extreme_a(std::span<const Expr> args, const EvalContext& ctx) {
    const auto list = collect_values_a(args, ctx);
    if (!list) return error(list.error());
    double best = std::numeric_limits<double>::quiet_NaN();
    for (const double x : *list) best = Largest ? nan_max(best, x) : nan_min(best, x);
    return EvalValue::number(std::isnan(best) ? 0.0 : best);
}

EvalResult averagea(std::span<const Expr> args, const EvalContext& ctx) {
    const auto list = collect_values_a(args, ctx);
    if (!list) return error(list.error());
    if (list->empty()) return error(ErrorValue::DivZero);
    return EvalValue::number(mean(*list));
}

double squared_deviations(std::span<const double> xs) {
    const double m = mean(xs);
    double squares = 0.0;
    for (const double x : xs) squares += (x - m) * (x - m);
    return squares;
}

template <bool Root>
EvalResult sample_spread_a(std::span<const Expr> args, const EvalContext& ctx) {
    const auto list = collect_values_a(args, ctx);
    if (!list) return error(list.error());
    if (list->size() < 2) return error(ErrorValue::DivZero);
    const double variance = squared_deviations(*list) / static_cast<double>(list->size() - 1);
    return EvalValue::number(Root ? std::sqrt(variance) : variance);
}

// The strict numbers of every argument; none is #NUM!.
Numbers some_numbers(std::span<const Expr> args, const EvalContext& ctx) {
    auto list = collect_numbers(args, ctx, false);
    if (list && list->empty()) return std::unexpected(ErrorValue::Num);
    return list;
}

EvalResult avedev(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    const auto list = some_numbers(args, ctx);
    if (!list) return error(list.error());
    const double m = mean(*list);
    double total = 0.0;
    for (const double x : *list) total += std::fabs(x - m);
    return EvalValue::number(total / static_cast<double>(list->size()));
}

EvalResult devsq(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    const auto list = some_numbers(args, ctx);
    if (!list) return error(list.error());
    return EvalValue::number(squared_deviations(*list));
}

// GEOMEAN and HARMEAN are defined for positive numbers only; the whole list is checked before
// any logarithm or reciprocal is taken.
Numbers positive_numbers(std::span<const Expr> args, const EvalContext& ctx) {
    auto list = some_numbers(args, ctx);
    if (list && std::any_of(list->begin(), list->end(), [](double x) { return !(x > 0.0); })) {
        return std::unexpected(ErrorValue::Num);
    }
    return list;
}

EvalResult geomean(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    const auto list = positive_numbers(args, ctx);
    if (!list) return error(list.error());
    double logs = 0.0;
    for (const double x : *list) logs += std::log(x);
    return EvalValue::number(std::exp(logs / static_cast<double>(list->size())));
}

EvalResult harmean(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    const auto list = positive_numbers(args, ctx);
    if (!list) return error(list.error());
    double reciprocals = 0.0;
    for (const double x : *list) reciprocals += 1.0 / x;
    return EvalValue::number(static_cast<double>(list->size()) / reciprocals);
}

EvalResult trimmean(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto list = collect_numbers(args.first(1), ctx, false);
    const auto percent = arg_number(args, 1, ctx);
    if (!list) return error(list.error());
    if (list->empty()) return error(ErrorValue::Num);
    if (!percent) return error(percent.error());
    if (!(*percent >= 0.0) || *percent >= 1.0) return error(ErrorValue::Num);
    const std::vector<double> sorted = sorted_numbers(*list);
    // The same number of values leaves at each end: the largest even count not above m.
    const auto m = static_cast<std::size_t>(std::floor(*percent * static_cast<double>(sorted.size())));
    const std::size_t drop = m / 2;
    return EvalValue::number(mean(std::span(sorted).subspan(drop, sorted.size() - 2 * drop)));
}

EvalResult rank_avg(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return error(x.error());
    const auto list = collect_numbers(args.subspan(1, 1), ctx, false);
    if (!list) return error(list.error());
    if (list->empty()) return error(ErrorValue::Num);
    bool ascending = false;
    if (args.size() == 3 && args[2].kind() != ExprKind::Missing) {
        const auto order = arg_number(args, 2, ctx);
        if (!order) return error(order.error());
        ascending = std::trunc(*order) != 0.0 && !std::isnan(*order);
    }
    const auto tied = std::count(list->begin(), list->end(), *x);
    if (tied == 0) return error(ErrorValue::NotAvailable);
    const auto ahead = std::count_if(list->begin(), list->end(), [&](double v) { return ascending ? v < *x : v > *x; });
    // Tied values share the mean of the positions they occupy.
    return EvalValue::number(static_cast<double>(ahead) + static_cast<double>(tied + 1) / 2.0);
}

EvalResult frequency(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto data = collect_numbers(args.first(1), ctx, false);
    if (!data) return error(data.error());
    const auto bins = collect_numbers(args.subspan(1, 1), ctx, false);
    if (!bins) return error(bins.error());
    // Bin positions by ascending value, equal bins in the order given; a bin that is not a
    // number holds nothing.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < bins->size(); ++i) {
        if (!std::isnan((*bins)[i])) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return (*bins)[a] < (*bins)[b]; });
    std::vector<double> counts(bins->size() + 1, 0.0);
    for (const double x : *data) {
        // The first bin, in ascending order, that is not below the value; else the overflow.
        const auto it = std::isnan(x) ? order.end()
                                      : std::partition_point(order.begin(), order.end(),
                                                             [&](std::size_t i) { return (*bins)[i] < x; });
        counts[it == order.end() ? bins->size() : *it] += 1.0;
    }
    ArrayRows rows;
    rows.reserve(counts.size());
    for (const double c : counts) rows.push_back({EvalValue::number(c)});
    return EvalValue::array(std::move(rows));
}

bool blank(const CellValue& cell) { return cell.is_empty() || (cell.is_string() && cell.text().empty()); }

bool whole_columns(const Expr& node, const EvalContext& ctx) {
    if (node.as<ColRangeToken>()) return true;
    if (const auto* name = defined_name_node(node, ctx)) {
        const auto resolved = resolve_defined_name(name->name, ctx);
        return resolved && resolved->as<ColRangeToken>();
    }
    return false;
}

EvalResult countblank(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    // A reference (a single cell too) is counted over its stored cells: every position without
    // a stored cell is blank, so a large range costs what the sheet holds.
    if (const auto range = reference_argument(args[0], ctx)) {
        if (!*range) return error(range->error());
        const auto resolved = resolve_range(**range, ctx);
        if (!resolved) return error(resolved.error());
        double blanks = 0.0;
        if (resolved->external) {
            for (const auto& row : *resolved->external) blanks += static_cast<double>(std::count_if(row.begin(), row.end(), blank));
            return EvalValue::number(blanks);
        }
        for (SheetRect rect : resolved->rects) {
            // A whole column reaches the last row of the grid, not only the stored rows.
            if (whole_columns(args[0], ctx)) rect.bottom = kGridRows - 1;
            blanks += static_cast<double>(rect.height()) * static_cast<double>(rect.width());
            for_each_stored_cell(rect, [&](std::uint64_t, std::uint64_t, const CellValue& cell) {
                if (!blank(cell)) blanks -= 1.0;
            });
        }
        return EvalValue::number(blanks);
    }
    const auto rows = arg_matrix(args, 0, ctx);
    if (!rows) return error(rows.error());
    double blanks = 0.0;
    for (const auto& row : *rows) blanks += static_cast<double>(std::count_if(row.begin(), row.end(), blank));
    return EvalValue::number(blanks);
}

constexpr FunctionEntry kEntries[] = {
    {"MAXA", extreme_a<true>},
    {"MINA", extreme_a<false>},
    {"AVERAGEA", averagea},
    {"VARA", sample_spread_a<false>},
    {"STDEVA", sample_spread_a<true>},
    {"AVEDEV", avedev},
    {"DEVSQ", devsq},
    {"GEOMEAN", geomean},
    {"HARMEAN", harmean},
    {"TRIMMEAN", trimmean},
    {"RANK.AVG", rank_avg},
    {"FREQUENCY", frequency},
    {"COUNTBLANK", countblank},
};

}  // namespace

std::span<const FunctionEntry> descriptive_statistics() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
