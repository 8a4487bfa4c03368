// Lookup and reference functions: VLOOKUP, HLOOKUP, XLOOKUP, ADDRESS and INDIRECT. A table
// argument is read in place (cell_block.hpp); a found cell comes back as a value, never as a
// reference.
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/lookup_search.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"
#include "sheets/model/a1.hpp"


namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// The fourth argument of VLOOKUP and HLOOKUP: absent is TRUE; a failure, an empty value, an error or an array is
// FALSE; a text is "0"/"false" (FALSE), "true" (TRUE), or TRUE unless it reads as zero.
bool lookup_mode_argument(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 4) return true;
    const auto v = eval_node(args[3], ctx);
    if (!v) return false;
    switch (v->kind()) {
        case ValueKind::Bool: return v->as_bool();
        case ValueKind::Number: return v->as_number() != 0.0;
        case ValueKind::Text: {
            const std::string t = detail::ascii_lower_copy(text::trim(v->as_text()));
            if (t == "0" || t == "false") return false;
            if (t == "true") return true;
            const auto n = parse_plain_number(t);
            return !n || *n != 0.0;
        }
        default: return false;
    }
}

// The first row, from the top, whose first cell matches the value; rows without cells are
// passed over.
std::optional<std::uint64_t> vlookup_exact_row(const EvalValue& value, const CellBlock& table, const EvalContext& ctx) {
    if (const auto indexed = indexed_lookup(value, CellVector(table, true), ctx)) return *indexed;
    const ValueMatcher matcher(value);
    CellValue scratch;
    for (std::uint64_t r = 0; r < table.rows(); ++r) {
        if (table.row_length(r) == 0) continue;
        if (matcher.matches(table.at(r, 0, scratch))) return r;
    }
    return std::nullopt;
}

// Bisection over keys taken to be ascending: the last position whose key is at or below the
// value on the search path (of equal keys, the last), or nothing. `key` gives the key at a
// position, or nothing for a position without one (a row without cells), which counts as above.
template <class Key>
std::optional<std::uint64_t> sorted_position(const EvalValue& value, std::uint64_t size, Key&& key) {
    std::uint64_t lo = 0;
    std::uint64_t hi = size;
    std::optional<std::uint64_t> candidate;
    CellValue scratch;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        const CellValue* cell = key(mid, scratch);
        const auto order = cell ? compare_value_with_cell(value, *cell) : std::partial_ordering::unordered;
        if (order == std::partial_ordering::greater || order == std::partial_ordering::equivalent) {
            candidate = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return candidate;
}

std::optional<std::uint64_t> vlookup_sorted_row(const EvalValue& value, const CellBlock& table) {
    return sorted_position(value, table.rows(), [&](std::uint64_t r, CellValue& scratch) -> const CellValue* {
        return table.row_length(r) == 0 ? nullptr : &table.at(r, 0, scratch);
    });
}

// VLOOKUP (PROCV): sorted search unless the fourth argument says otherwise.
EvalResult vlookup(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 4) return error(ErrorValue::Value);
    const auto value = lookup_value_argument(args[0], ctx);
    if (!value) return value.error();
    const auto table = arg_block(args, 1, ctx);
    if (!table) return error(table.error());
    const auto column = arg_whole_number(args, 2, ctx);
    if (!column) return error(column.error());
    if (*column == 0) return error(ErrorValue::Value);
    const bool sorted = lookup_mode_argument(args, ctx);
    const auto row = sorted ? vlookup_sorted_row(*value, *table) : vlookup_exact_row(*value, *table, ctx);
    if (!row) return error(ErrorValue::NotAvailable);
    if (*column > table->row_length(*row)) return error(ErrorValue::Ref);
    CellValue scratch;
    return cell_to_value(table->at(*row, *column - 1, scratch));
}

// HLOOKUP (PROCH): as VLOOKUP along the first row.
EvalResult hlookup(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 4) return error(ErrorValue::Value);
    const auto value = lookup_value_argument(args[0], ctx);
    if (!value) return value.error();
    const auto table = arg_block(args, 1, ctx);
    if (!table) return error(table.error());
    const auto row = arg_whole_number(args, 2, ctx);
    if (!row) return error(row.error());
    if (*row == 0) return error(ErrorValue::Value);
    if (table->rows() == 0) return error(ErrorValue::NotAvailable);
    CellValue scratch;
    std::optional<std::uint64_t> column;
    if (lookup_mode_argument(args, ctx)) {
        column = sorted_position(*value, table->row_length(0), [&](std::uint64_t c, CellValue& cell) {
            return &table->at(0, c, cell);
        });
    } else {
        const ValueMatcher matcher(*value);
        for (std::uint64_t c = 0; c < table->row_length(0) && !column; ++c) {
            if (matcher.matches(table->at(0, c, scratch))) column = c;
        }
    }
    if (!column) return error(ErrorValue::NotAvailable);
    if (*row > table->rows() || *column >= table->row_length(*row - 1)) return error(ErrorValue::Ref);
    return cell_to_value(table->at(*row - 1, *column, scratch));
}

// XLOOKUP: the fourth argument is evaluated only when nothing is found.
EvalResult xlookup(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 6) return error(ErrorValue::Value);
    const auto value = lookup_value_argument(args[0], ctx);
    if (!value) return value.error();
    const auto lookup = arg_vector_view(args, 1, ctx);
    if (!lookup) return error(lookup.error());
    const auto returned = arg_vector_view(args, 2, ctx);
    if (!returned) return error(returned.error());
    auto not_found = [&]() -> EvalResult {
        if (args.size() == 3) return error(ErrorValue::NotAvailable);
        auto v = eval_node(args[3], ctx);
        if (!v) return error(ErrorValue::Value);
        return v;
    };
    if (lookup->size() == 0) return not_found();
    if (lookup->size() != returned->size()) return error(ErrorValue::Value);
    const std::int32_t match_mode = lookup_mode_number(args, 4, ctx, 0);
    const std::int32_t search_mode = lookup_mode_number(args, 5, ctx, 1);
    const auto position = xlookup_search(*value, *lookup, match_mode, search_mode, ctx);
    if (!position) return not_found();
    CellValue scratch;
    return cell_to_value(returned->at(*position, scratch));
}

// ADDRESS (ENDEREÇO): A1 text only; the fourth argument (reference style) is not read, and the
// sheet text is used as written, never quoted.
EvalResult address(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 5) return error(ErrorValue::Value);
    const auto row = arg_whole_number(args, 0, ctx);
    if (!row) return error(row.error());
    const auto column = arg_whole_number(args, 1, ctx);
    if (!column) return error(column.error());
    if (*row == 0 || *column == 0) return error(ErrorValue::Value);
    std::uint64_t mode = 1;
    if (args.size() >= 3) {
        const auto m = arg_whole_number(args, 2, ctx);
        if (!m) return error(m.error());
        if (*m < 1 || *m > 4) return error(ErrorValue::Value);
        mode = *m;
    }
    std::string text;
    if (mode == 1 || mode == 3) text += '$';
    text += column_letters(*column - 1);
    if (mode == 1 || mode == 2) text += '$';
    text += std::to_string(*row);
    if (args.size() == 5) {
        const auto sheet = eval_node(args[4], ctx);
        if (sheet && sheet->is_error()) return *sheet;
        if (sheet && sheet->is_text() && !sheet->as_text().empty()) text = sheet->as_text() + "!" + text;
    }
    return EvalValue::text(std::move(text));
}

// INDIRECT (INDIRETO): the text is read as a formula (argument commas on) that must be a single
// cell or a two-corner range; the second argument is not read.
EvalResult indirect(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const auto written = expr_text(args[0], ctx);
    if (!written) return error(written.error());
    const std::string_view t = text::trim(*written);
    if (t.empty()) return error(ErrorValue::Ref);
    auto tokens = tokenize_formula(t, true);
    if (!tokens) return error(ErrorValue::Ref);
    const auto tree = parse_formula(std::move(*tokens));
    if (!tree) return error(ErrorValue::Ref);
    if (const auto* cell = tree->as<CellRefToken>()) return cell_reference_value(*cell, ctx);
    const auto* range = tree->as<RangeExpr>();
    if (range == nullptr) return error(ErrorValue::Ref);
    const auto rows = reference_rows(*range, ctx);
    if (!rows) return error(rows.error());
    ArrayRows out;
    out.reserve(rows->size());
    for (const auto& row : *rows) {
        auto& dest = out.emplace_back();
        dest.reserve(row.size());
        for (const CellValue& cell : row) dest.push_back(cell_to_value(cell));
    }
    return EvalValue::array(std::move(out));
}

constexpr FunctionEntry kEntries[] = {
    {"VLOOKUP", vlookup}, {"HLOOKUP", hlookup}, {"XLOOKUP", xlookup}, {"ADDRESS", address}, {"INDIRECT", indirect},
};

}  // namespace

std::span<const FunctionEntry> lookup_reference() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
