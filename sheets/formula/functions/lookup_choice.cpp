// Lookup and choice functions: INDEX, MATCH, XMATCH, OFFSET, CHOOSE, SWITCH and IFNA. CHOOSE,
// SWITCH and IFNA evaluate only the arguments they need; the other four read all of theirs
// first. None lets an evaluation failure escape: it becomes #VALUE!.
#include "sheets/detail/ascii.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/lookup_search.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/model/a1.hpp"

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

using std::partial_ordering;

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// INDEX (ÍNDICE): an array value is the block itself; a reference is read as a range.
EvalResult index_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    const auto first = eval_node(args[0], ctx);
    std::expected<CellBlock, ErrorValue> block = std::unexpected(ErrorValue::Value);
    const ExprKind kind = args[0].kind();
    const bool reference = kind == ExprKind::CellRef || kind == ExprKind::Range || kind == ExprKind::ColRange ||
                           defined_name_node(args[0], ctx) != nullptr;
    if (first && first->is_array()) {
        block = CellBlock::of_array(first->as_array());
    } else if (!reference && first && first->is_error()) {
        return *first;
    } else {
        block = arg_range_block(args, 0, ctx);
    }
    if (!block) return error(block.error());
    if (block->rows() == 0) return error(ErrorValue::Ref);
    const auto row = arg_whole_number(args, 1, ctx);
    if (!row) return error(row.error());
    CellValue scratch;
    if (args.size() == 3) {
        const auto column = arg_whole_number(args, 2, ctx);
        if (!column) return error(column.error());
        if (*row == 0 || *column == 0) return error(ErrorValue::Value);
        if (*row > block->rows() || *column > block->row_length(*row - 1)) return error(ErrorValue::Ref);
        return cell_to_value(block->at(*row - 1, *column - 1, scratch));
    }
    // Two arguments: a position along a single row or a single column; whole rows or columns
    // are never returned.
    const std::uint64_t position = *row == 0 ? 1 : *row;
    if (block->rows() == 1) {
        if (position > block->row_length(0)) return error(ErrorValue::Ref);
        return cell_to_value(block->at(0, position - 1, scratch));
    }
    if (block->row_length(0) == 1 && position <= block->rows() && block->row_length(position - 1) > 0) {
        return cell_to_value(block->at(position - 1, 0, scratch));
    }
    return error(ErrorValue::Ref);
}

// MATCH's type: numbers truncated and clamped to 32 bits, TRUE 1, FALSE and empty 0.
std::expected<std::int32_t, ErrorValue> match_type(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3) return 1;
    const auto v = eval_node(args[2], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    switch (v->kind()) {
        case ValueKind::Number: {
            const double n = v->as_number();
            if (std::isnan(n)) return 0;
            const double t = std::trunc(n);
            if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
            if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
            return static_cast<std::int32_t>(t);
        }
        case ValueKind::Bool: return v->as_bool() ? 1 : 0;
        case ValueKind::Empty: return 0;
        case ValueKind::Error: return std::unexpected(v->as_error());
        default: return std::unexpected(ErrorValue::Value);
    }
}

// The ordering of a cell against the lookup value, within one kind only: booleans, texts
// (lower-cased with the full mapping, a prefix first) and numbers; anything else is skipped.
partial_ordering same_kind_order(const CellValue& cell, const EvalValue& value) {
    if (value.is_bool() && cell.is_bool()) return static_cast<int>(cell.as_bool()) <=> static_cast<int>(value.as_bool());
    if (value.is_number() && cell.is_number()) return cell.as_number() <=> value.as_number();
    if (value.is_text() && cell.is_string()) {
        const std::string& a = cell.text();
        const std::string& b = value.as_text();
        const int c = detail::is_ascii(a) && detail::is_ascii(b) ? detail::ascii_compare_ci(a, b)
                                                                 : detail::lower_full(a).compare(detail::lower_full(b));
        return c <=> 0;
    }
    return partial_ordering::unordered;
}

// MATCH (CORRESP): type 0 finds the first match (wildcards allowed); any other type takes the
// list as sorted (ascending for type > 0, descending for type < 0) and walks it until a value of
// the lookup value's kind lies beyond it: the last position before that whose value is equal or
// on the near side. An unsorted list thus gives what the walk meets first.
EvalResult match(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    const auto value = lookup_value_argument(args[0], ctx);
    if (!value) return value.error();
    const auto type = match_type(args, ctx);
    if (!type) return error(type.error());
    const auto block = arg_block(args, 1, ctx);
    if (!block) return error(block.error());
    CellVector candidates;
    if (block->rows() == 1) {
        candidates = CellVector(*block, false);
    } else if (block->single_column()) {
        candidates = CellVector(*block, true);
    } else {
        return error(ErrorValue::NotAvailable);
    }
    CellValue scratch;
    const std::uint64_t n = candidates.size();
    if (*type == 0) {
        if (const auto indexed = indexed_lookup(*value, candidates, ctx)) {
            if (!*indexed) return error(ErrorValue::NotAvailable);
            return EvalValue::number(static_cast<double>(**indexed + 1));
        }
        const ValueMatcher matcher(*value);
        for (std::uint64_t i = 0; i < n; ++i) {
            if (matcher.matches(candidates.at(i, scratch))) return EvalValue::number(static_cast<double>(i + 1));
        }
        return error(ErrorValue::NotAvailable);
    }
    const partial_ordering beyond = *type > 0 ? partial_ordering::greater : partial_ordering::less;
    std::optional<std::uint64_t> remembered;
    for (std::uint64_t i = 0; i < n; ++i) {
        const partial_ordering order = same_kind_order(candidates.at(i, scratch), *value);
        if (order == partial_ordering::unordered) continue;
        if (order == beyond) break;
        remembered = i;
    }
    if (!remembered) return error(ErrorValue::NotAvailable);
    return EvalValue::number(static_cast<double>(*remembered + 1));
}

// XMATCH: the position found by the search engine of XLOOKUP, counted from 1.
EvalResult xmatch(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 4) return error(ErrorValue::Value);
    const auto value = lookup_value_argument(args[0], ctx);
    if (!value) return value.error();
    const auto list = arg_vector_view(args, 1, ctx);
    if (!list) return error(list.error());
    const std::int32_t match_mode = lookup_mode_number(args, 2, ctx, 0);
    const std::int32_t search_mode = lookup_mode_number(args, 3, ctx, 1);
    const auto found = xlookup_search(*value, *list, match_mode, search_mode, ctx);
    if (!found) return error(ErrorValue::NotAvailable);
    return EvalValue::number(static_cast<double>(*found + 1));
}

struct BaseBlock {
    const CellRefToken* corner = nullptr;  // sheet name carried over to the new block
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::uint64_t height = 1;
    std::uint64_t width = 1;
};

std::optional<BaseBlock> base_block(const Expr& node) {
    if (const auto* cell = node.as<CellRefToken>()) {
        const auto p = parse_cell_ref(cell->text);
        if (!p || p->first > INT64_MAX || p->second > INT64_MAX) return std::nullopt;
        return BaseBlock{cell, static_cast<std::int64_t>(p->first), static_cast<std::int64_t>(p->second), 1, 1};
    }
    const auto* range = node.as<RangeExpr>();
    const auto a = parse_cell_ref(range->start.text);
    const auto b = parse_cell_ref(range->end.text);
    if (!a || !b || std::max(a->first, b->first) > INT64_MAX || std::max(a->second, b->second) > INT64_MAX) {
        return std::nullopt;
    }
    return BaseBlock{&range->start,
                     static_cast<std::int64_t>(std::min(a->first, b->first)),
                     static_cast<std::int64_t>(std::min(a->second, b->second)),
                     std::max(a->first, b->first) - std::min(a->first, b->first) + 1,
                     std::max(a->second, b->second) - std::min(a->second, b->second) + 1};
}

// The A1 text of a zero-based position; none beyond what 64-bit addresses can write.
std::optional<std::string> address_text(__int128 row, __int128 column) {
    constexpr __int128 kLimit = static_cast<__int128>(UINT64_MAX);
    if (row >= kLimit || column >= kLimit) return std::nullopt;
    return column_letters(static_cast<std::uint64_t>(column)) + std::to_string(static_cast<std::uint64_t>(row) + 1);
}

// OFFSET (DESLOC): the block moved and resized, read as a value: one cell, or an array.
EvalResult offset(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3 || args.size() > 5) return error(ErrorValue::Value);
    const ExprKind kind = args[0].kind();
    if (kind != ExprKind::CellRef && kind != ExprKind::Range) return error(ErrorValue::Ref);
    const auto base = base_block(args[0]);
    if (!base) return error(ErrorValue::Ref);
    const auto rows = arg_integer_at(args, 1, ctx);
    if (!rows) return error(rows.error());
    const auto cols = arg_integer_at(args, 2, ctx);
    if (!cols) return error(cols.error());
    std::uint64_t height = base->height;
    std::uint64_t width = base->width;
    if (args.size() >= 4) {
        const auto h = arg_whole_number(args, 3, ctx);
        if (!h) return error(h.error());
        height = *h;
    }
    if (args.size() == 5) {
        const auto w = arg_whole_number(args, 4, ctx);
        if (!w) return error(w.error());
        width = *w;
    }
    const __int128 top = static_cast<__int128>(base->top) + *rows;
    const __int128 left = static_cast<__int128>(base->left) + *cols;
    if (height == 0 || width == 0 || top < 0 || left < 0) return error(ErrorValue::Ref);
    CellRefToken start;
    start.sheet = base->corner->sheet;
    const auto first = address_text(top, left);
    if (!first) return error(ErrorValue::Ref);
    start.text = *first;
    if (height == 1 && width == 1) return cell_reference_value(start, ctx);
    CellRefToken end = start;
    const auto last = address_text(top + height - 1, left + width - 1);
    if (!last) return error(ErrorValue::Ref);
    end.text = *last;
    const auto cells = reference_rows(RangeExpr{std::move(start), std::move(end)}, ctx);
    if (!cells) return error(cells.error());
    ArrayRows out;
    out.reserve(cells->size());
    for (const auto& row : *cells) {
        auto& dest = out.emplace_back();
        dest.reserve(row.size());
        for (const CellValue& cell : row) dest.push_back(cell_to_value(cell));
    }
    return EvalValue::array(std::move(out));
}

// CHOOSE (ESCOLHER): only the chosen value is evaluated.
EvalResult choose(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2) return error(ErrorValue::Value);
    const auto v = eval_node(args[0], ctx);
    if (!v) return error(ErrorValue::Value);
    if (v->is_error()) return *v;
    const auto n = to_number(*v);
    if (!n) return error(n.error());
    const double k = std::trunc(*n);
    if (!std::isfinite(k) || k < 1.0 || k > static_cast<double>(args.size() - 1)) return error(ErrorValue::Value);
    auto chosen = eval_node(args[static_cast<std::size_t>(k)], ctx);
    if (!chosen) return error(ErrorValue::Value);
    return chosen;
}

// SWITCH's comparison: texts byte for byte (case counts), booleans, empties, and numbers equal
// within four units in the last place of the larger; errors and arrays match nothing.
bool switch_matches(const EvalValue& expression, const EvalValue& candidate) {
    switch (expression.kind()) {
        case ValueKind::Text: return candidate.is_text() && candidate.as_text() == expression.as_text();
        case ValueKind::Bool: return candidate.is_bool() && candidate.as_bool() == expression.as_bool();
        case ValueKind::Empty: return candidate.is_empty();
        case ValueKind::Number: {
            if (!candidate.is_number()) return false;
            const double a = expression.as_number();
            const double b = candidate.as_number();
            if (std::isnan(a) || std::isnan(b)) return false;
            if (a == b) return true;
            const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
            return std::fabs(a - b) <= 4.0 * 0x1p-52 * scale;
        }
        default: return false;
    }
}

// SWITCH (PARÂMETRO, MUDAR): (value, result) pairs tried in order; a last unpaired argument is
// the default; nothing after the match is evaluated.
EvalResult switch_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 3) return error(ErrorValue::Value);
    const auto expression = eval_node(args[0], ctx);
    if (!expression) return error(ErrorValue::Value);
    std::size_t i = 1;
    for (; args.size() - i >= 2; i += 2) {
        const auto candidate = eval_node(args[i], ctx);
        if (!candidate) return error(ErrorValue::Value);
        if (!switch_matches(*expression, *candidate)) continue;
        auto result = eval_node(args[i + 1], ctx);
        if (!result) return error(ErrorValue::Value);
        return result;
    }
    if (i == args.size()) return error(ErrorValue::NotAvailable);
    auto fallback = eval_node(args[i], ctx);
    if (!fallback) return error(ErrorValue::Value);
    return fallback;
}

// IFNA (SENÃO.DISP): only #N/A (or a failed evaluation) is replaced; other errors pass.
EvalResult ifna(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    auto v = eval_node(args[0], ctx);
    if (v && !(v->is_error() && v->as_error() == ErrorValue::NotAvailable)) return v;
    auto fallback = eval_node(args[1], ctx);
    if (!fallback) return error(ErrorValue::Value);
    return fallback;
}

constexpr FunctionEntry kEntries[] = {
    {"INDEX", index_function}, {"MATCH", match},   {"XMATCH", xmatch}, {"OFFSET", offset},
    {"CHOOSE", choose},        {"SWITCH", switch_function}, {"IFNA", ifna},
};

}  // namespace

std::span<const FunctionEntry> lookup_choice() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
