// AGGREGATE (AGREGAR) and SUBTOTAL: nineteen aggregations over reference arguments that can leave out rows
// the user has hidden, error values, and cells that are themselves subtotals. A cell counts as
// a subtotal when its formula calls SUBTOTAL or AGGREGATE, so that a grand total over a list
// with subtotals does not add the same numbers twice.
#include "core/float.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/reference_argument.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

struct Options {
    bool skip_hidden = false;
    bool skip_nested = false;
    bool ignore_errors = false;
    bool count_errors = false;  // an error cell counts as a value (SUBTOTAL's COUNTA)
};

Options options_of(std::int64_t o) {
    return Options{.skip_hidden = o % 2 == 1, .skip_nested = o <= 3, .ignore_errors = o % 4 >= 2};
}

// Formulas are stored in the display form, where AGGREGATE is written AGREGAR; files and
// formulas typed in English keep the English name. SUBTOTAL has one name in both.
bool is_subtotal_formula(std::string_view formula) {
    const std::string upper = detail::ascii_upper_copy(formula);
    return upper.find("SUBTOTAL(") != std::string::npos || upper.find("AGGREGATE(") != std::string::npos ||
           upper.find("AGREGAR(") != std::string::npos;
}

// The numbers met, in order, and how many values were not empty.
struct Collected {
    std::vector<double> numbers;
    double count = 0.0;
};

// Adds one value; an error value is returned when errors are not ignored.
std::optional<ErrorValue> add_value(const CellValue& stored, const Options& options, Collected& out) {
    CellValue scratch;
    const CellValue& cell = evaluation_view(stored, scratch);
    if (cell.is_empty()) return std::nullopt;
    if (cell.is_error()) {
        if (options.count_errors) out.count += 1.0;
        if (options.ignore_errors || options.count_errors) return std::nullopt;
        return error_from_text(cell.text());
    }
    if (cell.is_number()) out.numbers.push_back(cell.as_number());
    out.count += 1.0;
    return std::nullopt;
}

bool row_is_hidden(const Sheet& sheet, std::uint64_t row) {
    if (row > UINT32_MAX) return false;
    const auto it = sheet.row_hidden.find(static_cast<std::uint32_t>(row));
    return it != sheet.row_hidden.end() && it->second;
}

// The stored cells of one rectangle, row by row; positions without a cell are empty and add
// nothing, so they are not visited.
std::optional<ErrorValue> add_rect(const SheetRect& r, bool skipping, const Options& options, Collected& out) {
    const auto& rows = r.sheet->rows.get();
    const std::uint64_t row_end = std::min<std::uint64_t>(r.bottom + 1, rows.size());
    for (std::uint64_t row = r.top; row < row_end; ++row) {
        if (skipping && options.skip_hidden && row_is_hidden(*r.sheet, row)) continue;
        const auto& cells = rows[row].cells;
        const std::uint64_t col_end = std::min<std::uint64_t>(r.right + 1, cells.size());
        for (std::uint64_t col = r.left; col < col_end; ++col) {
            const Cell& cell = cells[col];
            if (skipping && options.skip_nested && cell.formula && is_subtotal_formula(*cell.formula)) continue;
            if (const auto e = add_value(cell.value, options, out)) return e;
        }
    }
    return std::nullopt;
}

// One reference argument. A failure of the argument itself (as opposed to an error value in
// one of its cells) is returned as the argument's failure.
struct ArgumentFailure {
    ErrorValue error;
};

std::expected<std::optional<ErrorValue>, ArgumentFailure> add_argument(std::span<const Expr> args, std::size_t index,
                                                                       const EvalContext& ctx, const Options& options,
                                                                       Collected& out) {
    if (const auto range = reference_argument(args[index], ctx)) {
        if (!*range) return std::unexpected(ArgumentFailure{range->error()});
        const auto resolved = resolve_range(**range, ctx);
        if (!resolved) return std::unexpected(ArgumentFailure{resolved.error()});
        if (resolved->external) {
            for (const auto& row : *resolved->external) {
                for (const auto& cell : row) {
                    if (const auto e = add_value(cell, options, out)) return e;
                }
            }
            return std::nullopt;
        }
        // A span of sheets is read as it stands: hidden rows and subtotals are looked for on
        // one sheet only.
        const bool skipping = resolved->rects.size() == 1 && !(*range)->start.sheet_end;
        for (const SheetRect& rect : resolved->rects) {
            if (const auto e = add_rect(rect, skipping, options, out)) return e;
        }
        return std::nullopt;
    }
    const auto rows = arg_matrix(args, index, ctx);
    if (!rows) return std::unexpected(ArgumentFailure{rows.error()});
    for (const auto& row : *rows) {
        for (const auto& cell : row) {
            if (const auto e = add_value(cell, options, out)) return e;
        }
    }
    return std::nullopt;
}

// The most frequent number (exact equality), the first to reach the highest count when several
// do; no number repeated is #N/A.
EvalValue mode_of_values(std::span<const double> numbers) {
    struct Entry {
        double value;
        std::size_t count;
    };
    std::vector<Entry> entries;
    for (const double x : numbers) {
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.value == x; });
        if (it == entries.end()) entries.push_back({x, 1});
        else ++it->count;
    }
    const Entry* best = nullptr;
    for (const Entry& e : entries) {
        if (best == nullptr || e.count > best->count) best = &e;
    }
    if (best == nullptr || best->count <= 1) return error(ErrorValue::NotAvailable);
    return EvalValue::number(best->value);
}

EvalValue spread(std::span<const double> xs, bool sample, bool root) {
    const std::size_t n = xs.size();
    if (sample ? n < 2 : n == 0) return error(ErrorValue::DivZero);
    const double m = mean(xs);
    double squares = 0.0;
    for (const double x : xs) squares += (x - m) * (x - m);
    const double variance = squares / static_cast<double>(sample ? n - 1 : n);
    return EvalValue::number(root ? std::sqrt(variance) : variance);
}

EvalValue of(const std::expected<double, ErrorValue>& r) { return r ? EvalValue::number(*r) : error(r.error()); }

// Functions 14 to 19 read their parameter from argument 4; a missing one is #VALUE!.
std::expected<double, ErrorValue> parameter(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 4) return std::unexpected(ErrorValue::Value);
    return arg_number(args, 3, ctx);
}

EvalValue kth(const std::vector<double>& xs, double k, bool largest) {
    const double t = std::trunc(k);
    if (!(t >= 1.0 && t <= static_cast<double>(xs.size()))) return error(ErrorValue::Num);
    const std::vector<double> sorted = sorted_numbers(xs);
    const auto i = static_cast<std::size_t>(t) - 1;
    return EvalValue::number(largest ? sorted[sorted.size() - 1 - i] : sorted[i]);
}

EvalValue aggregate_of(std::int64_t f, const Collected& c, std::span<const Expr> args, const EvalContext& ctx) {
    const std::vector<double>& xs = c.numbers;
    switch (f) {
        case 1: return xs.empty() ? error(ErrorValue::DivZero) : EvalValue::number(mean(xs));
        case 2: return EvalValue::number(static_cast<double>(xs.size()));
        case 3: return EvalValue::number(c.count);
        case 4:
        case 5: {
            double best = std::numeric_limits<double>::quiet_NaN();
            for (const double x : xs) best = f == 4 ? nan_max(best, x) : nan_min(best, x);
            return EvalValue::number(std::isnan(best) ? 0.0 : best);
        }
        case 6: {
            double product = 1.0;
            for (const double x : xs) product *= x;
            return EvalValue::number(product);
        }
        case 7: return spread(xs, true, true);
        case 8: return spread(xs, false, true);
        case 9: {
            double sum = 0.0;
            for (const double x : xs) sum += x;
            return EvalValue::number(sum);
        }
        case 10: return spread(xs, true, false);
        case 11: return spread(xs, false, false);
        case 12: return of(percentile_inclusive(xs, 0.5));
        case 13: return mode_of_values(xs);
        default: break;
    }
    const auto p = parameter(args, ctx);
    if (!p) return error(p.error());
    switch (f) {
        case 14: return kth(xs, *p, true);
        case 15: return kth(xs, *p, false);
        case 16: return of(percentile_inclusive(xs, *p));
        case 18: return of(percentile_exclusive(xs, *p));
        default: break;
    }
    const double quart = std::trunc(*p);
    if (f == 17) {
        if (!(quart >= 0.0 && quart <= 4.0)) return error(ErrorValue::Num);
        return of(percentile_inclusive(xs, quart * 0.25));
    }
    if (!(quart >= 1.0 && quart <= 3.0)) return error(ErrorValue::Num);
    return of(percentile_exclusive(xs, quart * 0.25));
}

EvalResult aggregate_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3) return error(ErrorValue::Value);
    const auto fn = arg_number(args, 0, ctx);
    if (!fn) return error(fn.error());
    const auto opt = arg_number(args, 1, ctx);
    if (!opt) return error(opt.error());
    const auto f = saturating_cast<std::int64_t>(*fn);
    const auto o = saturating_cast<std::int64_t>(*opt);
    if (f < 1 || f > 19 || o < 0 || o > 7) return error(ErrorValue::Value);
    const Options options = options_of(o);
    // Functions 14 to 19 take one array and a parameter; the others any number of references.
    const std::size_t last = f >= 14 ? 3 : args.size();
    Collected collected;
    for (std::size_t i = 2; i < last; ++i) {
        const auto added = add_argument(args, i, ctx, options, collected);
        if (!added) {
            // A reference to a sheet that is missing or not loaded is never an error to ignore.
            if (added.error().error == ErrorValue::Ref || !options.ignore_errors) return error(added.error().error);
            continue;
        }
        if (*added) return error(**added);
    }
    return aggregate_of(f, collected, args, ctx);
}

// SUBTOTAL: functions 1 to 11 as AGGREGATE's over references, leaving out cells that are
// themselves subtotals; 101 to 111 leave out hidden rows too.
EvalResult subtotal(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2) return error(ErrorValue::Value);
    const auto fn = arg_number(args, 0, ctx);
    if (!fn) return error(fn.error());
    const auto f = saturating_cast<std::int64_t>(*fn);
    const std::int64_t function = f > 100 ? f - 100 : f;
    if (function < 1 || function > 11) return error(ErrorValue::Value);
    // Counting numbers passes error cells over and counting values counts them; the other
    // functions stop at the first.
    const Options options{.skip_hidden = f > 100,
                          .skip_nested = true,
                          .ignore_errors = function == 2,
                          .count_errors = function == 3};
    Collected collected;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto added = add_argument(args, i, ctx, options, collected);
        if (!added) return error(added.error().error);
        if (*added) return error(**added);
    }
    return aggregate_of(function, collected, args, ctx);
}

constexpr FunctionEntry kEntries[] = {{"AGGREGATE", aggregate_function}, {"SUBTOTAL", subtotal}};

}  // namespace

std::span<const FunctionEntry> aggregate() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
