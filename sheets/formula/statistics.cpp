#include "sheets/formula/statistics.hpp"

#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/reference_argument.hpp"
#include "sheets/formula/references.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula {
namespace {

class CountingSink final : public NumberSink {
public:
    void add(double) override { ++count; }
    bool skips_array_errors() const override { return true; }
    double count = 0.0;
};

class SummingSink final : public NumberSink {
public:
    void add(double n) override {
        sum += n;
        ++count;
    }
    double sum = 0.0;
    double count = 0.0;
};

double count_non_empty(const std::vector<CellValue>& cells) {
    return static_cast<double>(std::count_if(cells.begin(), cells.end(), [](const CellValue& c) { return !c.is_empty(); }));
}

// The non-empty cells of a range, counted over its stored cells only: positions beyond the stored
// data are empty, so a range as large as a whole sheet costs what the sheet holds.
std::expected<double, ErrorValue> count_range_values(const RangeExpr& range, const EvalContext& ctx) {
    const auto resolved = resolve_range(range, ctx);
    if (!resolved) return std::unexpected(resolved.error());
    if (resolved->external) {
        double n = 0.0;
        for (const auto& row : *resolved->external) n += count_non_empty(row);
        return n;
    }
    double n = 0.0;
    for (const SheetRect& rect : resolved->rects) {
        for_each_stored_cell(rect, [&](std::uint64_t, std::uint64_t, const CellValue& cell) {
            if (!cell.is_empty()) n += 1.0;
        });
    }
    return n;
}

}  // namespace

std::vector<double> sorted_numbers(std::span<const double> numbers) {
    std::vector<double> out(numbers.begin(), numbers.end());
    const auto nans = std::stable_partition(out.begin(), out.end(), [](double x) { return !std::isnan(x); });
    std::stable_sort(out.begin(), nans);
    return out;
}

double mean(std::span<const double> numbers) {
    double sum = 0.0;
    for (const double x : numbers) sum += x;
    return sum / static_cast<double>(numbers.size());
}

std::expected<double, ErrorValue> percentile_inclusive(std::span<const double> numbers, double p) {
    if (!(p >= 0.0 && p <= 1.0) || numbers.empty()) return std::unexpected(ErrorValue::Num);
    const std::vector<double> v = sorted_numbers(numbers);
    const double x = p * static_cast<double>(v.size() - 1);
    const double lo = std::floor(x);
    const double hi = std::ceil(x);
    const auto l = static_cast<std::size_t>(lo);
    if (lo == hi) return v[l];
    const auto h = static_cast<std::size_t>(hi);
    return v[l] + (v[h] - v[l]) * (x - lo);
}

std::expected<double, ErrorValue> percentile_exclusive(std::span<const double> numbers, double p) {
    if (!(p > 0.0 && p < 1.0) || numbers.empty()) return std::unexpected(ErrorValue::Num);
    const double n = static_cast<double>(numbers.size());
    const double r = p * (n + 1.0);
    if (r < 1.0 || r > n) return std::unexpected(ErrorValue::Num);
    const std::vector<double> v = sorted_numbers(numbers);
    const double whole = std::floor(r);
    const auto i = static_cast<std::size_t>(whole);  // 1-based rank
    if (i == v.size()) return v.back();
    return v[i - 1] + (r - whole) * (v[i] - v[i - 1]);
}

std::expected<PairedLists, ErrorValue> paired_lists(std::span<const Expr> args, const EvalContext& ctx) {
    auto xs = collect_numbers(args.subspan(0, 1), ctx, false);
    if (!xs) return std::unexpected(xs.error());
    if (xs->empty()) return std::unexpected(ErrorValue::Num);
    auto ys = collect_numbers(args.subspan(1, 1), ctx, false);
    if (!ys) return std::unexpected(ys.error());
    if (ys->empty() || ys->size() != xs->size()) return std::unexpected(ErrorValue::Num);
    return PairedLists{std::move(*xs), std::move(*ys)};
}

EvalResult average_of_arguments(std::span<const Expr> args, const EvalContext& ctx) {
    SummingSink sink;
    if (const auto failure = visit_numbers(args, ctx, false, sink)) return EvalValue::error(*failure);
    if (sink.count == 0.0) return EvalValue::error(ErrorValue::DivZero);
    return EvalValue::number(sink.sum / sink.count);
}

EvalResult count_of_numbers(std::span<const Expr> args, const EvalContext& ctx) {
    double count = 0.0;
    for (const Expr& arg : args) {
        if (const auto range = reference_argument(arg, ctx)) {
            // A reference counts its number cells; error cells and texts are passed over.
            if (!*range) return EvalValue::error(range->error());
            const auto resolved = resolve_range(**range, ctx);
            if (!resolved) return EvalValue::error(resolved.error());
            CellValue scratch;
            if (resolved->external) {
                for (const auto& row : *resolved->external) {
                    for (const CellValue& cell : row) count += evaluation_view(cell, scratch).is_number() ? 1.0 : 0.0;
                }
            }
            for (const SheetRect& rect : resolved->rects) {
                for_each_stored_cell(rect, [&](std::uint64_t, std::uint64_t, const CellValue& cell) {
                    if (evaluation_view(cell, scratch).is_number()) count += 1.0;
                });
            }
            continue;
        }
        const auto v = eval_node(arg, ctx);
        if (!v) return EvalValue::error(ErrorValue::Value);
        if (v->is_array()) {
            // An array counts its numbers.
            for (const auto& row : v->as_array()) {
                for (const EvalValue& e : row) count += e.is_number() ? 1.0 : 0.0;
            }
        } else if (!v->is_error() && !v->is_empty() && to_number(*v)) {
            // A value given directly counts when it reads as a number; an error is passed over.
            count += 1.0;
        }
    }
    return EvalValue::number(count);
}

EvalResult count_of_values(std::span<const Expr> args, const EvalContext& ctx) {
    double total = 0.0;
    for (const Expr& arg : args) {
        const Expr* node = &arg;
        std::optional<Expr> resolved;
        if (const auto* name = defined_name_node(*node, ctx)) {
            resolved = resolve_defined_name(name->name, ctx);
            if (!resolved) return EvalValue::error(ErrorValue::Name);
            node = &*resolved;
        }
        if (const auto* cell = node->as<CellRefToken>(); cell && cell->sheet_end) {
            const auto cells = sheet_span_cells(*cell, ctx);
            if (!cells) return EvalValue::error(ErrorValue::Ref);
            total += count_non_empty(*cells);
            continue;
        }
        if (const auto* range = node->as<RangeExpr>()) {
            const auto n = count_range_values(*range, ctx);
            if (!n) return EvalValue::error(n.error());
            total += *n;
            continue;
        }
        const auto value = eval_node(*node, ctx);
        if (!value) return EvalValue::error(ErrorValue::Value);
        if (!value->is_empty()) total += 1.0;
    }
    return EvalValue::number(total);
}

}  // namespace ondrel::sheets::formula
