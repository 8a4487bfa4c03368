// Conditional aggregation: SUMIF, AVERAGEIF, SUMIFS, AVERAGEIFS, MAXIFS and MINIFS. Ranges are
// flattened in reading order and paired by position. The value range of SUMIF and AVERAGEIF
// takes the criteria range's shape from its top-left cell; the ranges of the functions with
// several criteria must all have one shape. Only number cells
// of the value range count (date-times that parse included), so the walk visits the value
// range's stored cells alone: a whole column costs what the sheet holds.
#include "sheets/formula/conditional.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/lookup_index.hpp"

#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// The matching numbers in position order.
struct Matches {
    double sum = 0.0;
    std::uint64_t count = 0;
    double largest = 0.0;
    double smallest = 0.0;

    void add(double x) {
        sum += x;
        largest = count == 0 ? x : std::fmax(largest, x);
        smallest = count == 0 ? x : std::fmin(smallest, x);
        ++count;
    }
};

// Calls `add` for each number cell of `values` at a position `counts` accepts, in order.
template <class Counts>
Matches matching_numbers(const CellList& values, Counts&& counts) {
    Matches m;
    CellValue scratch;
    for (CellList::Cursor c(values); !c.done(); c.advance()) {
        const CellValue& cell = c.cell(scratch);
        if (!cell.is_number()) continue;
        const double x = cell.as_number();
        if (counts(c.position())) m.add(x);
    }
    return m;
}

enum class Result : std::uint8_t { Sum, Average, Max, Min };

EvalValue result_of(const Matches& m, Result kind) {
    switch (kind) {
        case Result::Sum: return EvalValue::number(m.sum);
        case Result::Average:
            if (m.count == 0) return error(ErrorValue::DivZero);
            return EvalValue::number(m.sum / static_cast<double>(m.count));
        case Result::Max: return EvalValue::number(m.count == 0 ? 0.0 : m.largest);
        case Result::Min: return EvalValue::number(m.count == 0 ? 0.0 : m.smallest);
    }
    return EvalValue::number(0.0);
}

// SUMIF and AVERAGEIF over two single columns of at least a few hundred cells, inside a pass
// with a lookup cache: the same sums from the pass's copies of the columns.
std::optional<EvalValue> through_column_copies(const CellList& criteria, const CellList& values,
                                               const Criterion& criterion, const EvalContext& ctx, Result kind) {
    constexpr std::uint64_t kWorthACopy = 256;
    const auto criteria_column = criteria.column();
    const auto values_column = values.column();
    if (ctx.lookup_indexes == nullptr || !criteria_column || !values_column || criteria.size() < kWorthACopy) {
        return std::nullopt;
    }
    const auto keys = ctx.lookup_indexes->column_cells(*criteria_column);
    const auto numbers = ctx.lookup_indexes->column_cells(*values_column);
    const std::size_t n = std::min(keys->size(), numbers->size());
    Matches m;
    for (std::size_t q = 0; q < n; ++q) {
        const CellValue& value = (*numbers)[q];
        if (value.is_number() && criterion_matches((*keys)[q], criterion)) m.add(value.as_number());
    }
    return result_of(m, kind);
}

// SUMIF and AVERAGEIF: the criteria range drives; the value range (or the criteria range itself)
// gives the numbers.
EvalResult single_criterion(std::span<const Expr> args, const EvalContext& ctx, Result kind) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    const auto cells = argument_cells(args, 0, ctx);
    if (!cells) return error(cells.error());
    const auto criterion = criterion_argument(args, 1, ctx);
    if (!criterion) return error(criterion.error());
    std::optional<CellList> other;
    if (args.size() == 3) {
        auto values = argument_cells(args, 2, ctx);
        if (!values) return error(values.error());
        other = values->with_shape_of(*cells);
    }
    const CellList& values = other ? *other : *cells;
    // Within a pass, columns are read from contiguous copies made once for every SUMIF.
    if (const auto walked = through_column_copies(*cells, values, *criterion, ctx, kind)) return *walked;
    CellValue scratch;
    const Matches m = matching_numbers(values, [&](std::uint64_t q) {
        return q < cells->size() && criterion_matches(cells->at(q, scratch), *criterion);
    });
    return result_of(m, kind);
}

// SUMIFS, AVERAGEIFS, MAXIFS and MINIFS: the value range drives; a position counts when every
// pair's range reaches it and matches there.
EvalResult multiple_criteria(std::span<const Expr> args, const EvalContext& ctx, Result kind) {
    if (args.size() < 3 || args.size() % 2 == 0) return error(ErrorValue::Value);
    const auto values = argument_cells(args, 0, ctx);
    if (!values) return error(values.error());
    const auto pairs = criteria_pairs(args, 1, ctx);
    if (!pairs) return error(pairs.error());
    if (!pairs->empty() && !values->same_shape(pairs->front().cells)) return error(ErrorValue::Value);
    CellValue scratch;
    const Matches m = matching_numbers(*values, [&](std::uint64_t q) {
        for (const CriteriaPair& pair : *pairs) {
            if (q >= pair.cells.size() || !criterion_matches(pair.cells.at(q, scratch), pair.criterion)) return false;
        }
        return true;
    });
    return result_of(m, kind);
}

EvalResult sumif(std::span<const Expr> args, const EvalContext& ctx) { return single_criterion(args, ctx, Result::Sum); }
EvalResult averageif(std::span<const Expr> args, const EvalContext& ctx) {
    return single_criterion(args, ctx, Result::Average);
}
EvalResult sumifs(std::span<const Expr> args, const EvalContext& ctx) {
    return multiple_criteria(args, ctx, Result::Sum);
}
EvalResult averageifs(std::span<const Expr> args, const EvalContext& ctx) {
    return multiple_criteria(args, ctx, Result::Average);
}
EvalResult maxifs(std::span<const Expr> args, const EvalContext& ctx) { return multiple_criteria(args, ctx, Result::Max); }
EvalResult minifs(std::span<const Expr> args, const EvalContext& ctx) { return multiple_criteria(args, ctx, Result::Min); }

constexpr FunctionEntry kEntries[] = {
    {"SUMIF", sumif},           {"AVERAGEIF", averageif}, {"SUMIFS", sumifs},
    {"AVERAGEIFS", averageifs}, {"MAXIFS", maxifs},       {"MINIFS", minifs},
};

}  // namespace

std::span<const FunctionEntry> conditional_aggregation() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
