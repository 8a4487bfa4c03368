// Database functions: DSUM (BDSOMA), DAVERAGE (BDMEDIA), DCOUNT (BDCONTAR), DCOUNTA
// (BDCONTARA), DMAX (BDMAX), DMIN (BDMIN), DPRODUCT (BDMULTIPL), DSTDEV (BDEST), DVAR
// (BDVAREST) and DGET (BDEXTRAIR). Each aggregates one column (the field) of a list over the
// rows a criteria range selects.
#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "sheets/formula/criteria_range.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/statistics.hpp"

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

std::expected<std::uint64_t, ErrorValue> resolve_database_field(const CellBlock& database, const EvalValue& field) {
    if (field.is_text()) {
        const auto column = find_header_column(database, field.as_text());
        if (!column) return std::unexpected(ErrorValue::Value);
        return *column;
    }
    if (field.is_number()) {
        const auto position = saturating_cast<std::int64_t>(field.as_number());
        const std::uint64_t headers = database.rows() == 0 ? 0 : database.row_length(0);
        if (position < 1 || static_cast<std::uint64_t>(position) > headers) return std::unexpected(ErrorValue::Value);
        return static_cast<std::uint64_t>(position - 1);
    }
    return std::unexpected(ErrorValue::Value);
}

// The field cells of the selected rows, in row order, handed one by one to `take`.
template <class F>
std::optional<ErrorValue> for_each_selected_cell(std::span<const Expr> args, const EvalContext& ctx, F&& take) {
    const auto database = arg_range_block(args, 0, ctx);
    if (!database) return database.error();
    const auto field = eval_node(args[1], ctx);
    if (!field) return ErrorValue::Value;
    if (field->is_error()) return field->as_error();
    const auto criteria = arg_range_block(args, 2, ctx);
    if (!criteria) return criteria.error();
    const auto column = resolve_database_field(*database, *field);
    if (!column) return column.error();
    const auto rows = rows_matching_criteria_range(*database, *criteria);
    if (!rows) return rows.error();
    CellValue scratch;
    const CellValue empty;
    for (const std::uint64_t data_row : *rows) {
        const std::uint64_t row = data_row + 1;
        take(*column < database->row_length(row) ? database->at(row, *column, scratch) : empty);
    }
    return std::nullopt;
}

// The numbers of the selected field cells: numbers, booleans as 1 and 0, and texts that read as
// plain numbers.
std::expected<std::vector<double>, ErrorValue> database_field_values(std::span<const Expr> args, const EvalContext& ctx) {
    std::vector<double> numbers;
    const auto failure = for_each_selected_cell(args, ctx, [&](const CellValue& cell) {
        if (cell.is_number()) numbers.push_back(cell.as_number());
        else if (cell.is_bool()) numbers.push_back(cell.as_bool() ? 1.0 : 0.0);
        else if (cell.is_string()) {
            if (const auto n = parse_plain_number(text::trim(cell.text()))) numbers.push_back(*n);
        }
    });
    if (failure) return std::unexpected(*failure);
    return numbers;
}

double sum_of(std::span<const double> xs) {
    double sum = 0.0;
    for (const double x : xs) sum += x;
    return sum;
}

enum class Aggregate : std::uint8_t { Sum, Average, Count, Max, Min, Product, StdDev, Var };

EvalValue aggregate_numbers(Aggregate kind, const std::vector<double>& xs) {
    const double n = static_cast<double>(xs.size());
    switch (kind) {
        case Aggregate::Sum: return EvalValue::number(sum_of(xs));
        case Aggregate::Average: return xs.empty() ? error(ErrorValue::DivZero) : EvalValue::number(sum_of(xs) / n);
        case Aggregate::Count: return EvalValue::number(n);
        case Aggregate::Max:
        case Aggregate::Min: {
            const bool max = kind == Aggregate::Max;
            double best = max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            for (const double x : xs) best = max ? nan_max(best, x) : nan_min(best, x);
            return EvalValue::number(std::isfinite(best) ? best : 0.0);
        }
        case Aggregate::Product: {
            if (xs.empty()) return EvalValue::number(0.0);
            double product = 1.0;
            for (const double x : xs) product *= x;
            return EvalValue::number(product);
        }
        case Aggregate::StdDev:
        case Aggregate::Var: {
            if (xs.size() < 2) return error(ErrorValue::DivZero);
            const double m = sum_of(xs) / n;
            double squares = 0.0;
            for (const double x : xs) squares += (x - m) * (x - m);
            const double variance = squares / (n - 1.0);
            return EvalValue::number(kind == Aggregate::Var ? variance : std::sqrt(variance));
        }
    }
    return error(ErrorValue::Value);
}

template <Aggregate Kind>
EvalResult numeric_member(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    const auto numbers = database_field_values(args, ctx);
    if (!numbers) return error(numbers.error());
    return aggregate_numbers(Kind, *numbers);
}

EvalResult dcounta(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    double count = 0.0;
    const auto failure = for_each_selected_cell(args, ctx, [&](const CellValue& cell) {
        if (!cell.is_empty()) count += 1.0;
    });
    if (failure) return error(*failure);
    return EvalValue::number(count);
}

EvalResult dget(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    std::optional<CellValue> found;
    std::uint64_t matches = 0;
    const auto failure = for_each_selected_cell(args, ctx, [&](const CellValue& cell) {
        if (++matches == 1) found = cell;
    });
    if (failure) return error(*failure);
    if (matches == 0) return error(ErrorValue::Value);
    if (matches > 1) return error(ErrorValue::Num);
    return cell_to_value(*found);
}

constexpr FunctionEntry kEntries[] = {
    {"DSUM", numeric_member<Aggregate::Sum>},
    {"DAVERAGE", numeric_member<Aggregate::Average>},
    {"DCOUNT", numeric_member<Aggregate::Count>},
    {"DCOUNTA", dcounta},
    {"DMAX", numeric_member<Aggregate::Max>},
    {"DMIN", numeric_member<Aggregate::Min>},
    {"DPRODUCT", numeric_member<Aggregate::Product>},
    {"DSTDEV", numeric_member<Aggregate::StdDev>},
    {"DVAR", numeric_member<Aggregate::Var>},
    {"DGET", dget},
};

}  // namespace

std::span<const FunctionEntry> database() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
