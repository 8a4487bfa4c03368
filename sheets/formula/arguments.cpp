#include "sheets/formula/arguments.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/wildcard.hpp"

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

std::expected<EvalValue, ErrorValue> evaluate_arg(std::span<const Expr> args, std::size_t index, const EvalContext& ctx) {
    if (index >= args.size()) return std::unexpected(ErrorValue::Value);
    auto v = eval_node(args[index], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    return std::move(*v);
}

std::optional<double> plain_number(std::string_view text) { return parse_plain_number(text::trim(text)); }

std::partial_ordering order(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::partial_ordering::unordered;
    return a <=> b;
}

std::partial_ordering order(int c) {
    return c < 0 ? std::partial_ordering::less : (c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent);
}

// Numbers of stored cells: number cells (date-times already serials) count, an error cell ends
// the collection, everything else is skipped.
std::optional<ErrorValue> visit_cell_number(const CellValue& cell, NumberSink& sink) {
    CellValue scratch;
    const CellValue& c = evaluation_view(cell, scratch);
    if (c.is_number()) {
        sink.add(c.as_number());
    } else if (c.is_error()) {
        return error_from_text(c.text());
    }
    return std::nullopt;
}

std::optional<ErrorValue> visit_range(const RangeExpr& range, const EvalContext& ctx, NumberSink& sink) {
    auto resolved = resolve_range(range, ctx);
    if (!resolved) return resolved.error();
    if (resolved->external) {
        for (const auto& row : *resolved->external) {
            for (const auto& cell : row) {
                if (auto e = visit_cell_number(cell, sink)) return e;
            }
        }
        return std::nullopt;
    }
    std::optional<ErrorValue> failure;
    for (const SheetRect& rect : resolved->rects) {
        const bool complete = for_each_stored_cell(rect, [&](std::uint64_t, std::uint64_t, const CellValue& cell) {
            failure = visit_cell_number(cell, sink);
            return !failure;
        });
        if (!complete) return failure;
    }
    return std::nullopt;
}

std::optional<ErrorValue> visit_value(const EvalValue& v, bool cell_node, bool skip_bad_text, NumberSink& sink) {
    switch (v.kind()) {
        case ValueKind::Number: sink.add(v.as_number()); return std::nullopt;
        case ValueKind::Text: {
            if (cell_node) return std::nullopt;
            if (const auto n = plain_number(v.as_text())) {
                sink.add(*n);
                return std::nullopt;
            }
            return skip_bad_text ? std::nullopt : std::optional(ErrorValue::Value);
        }
        case ValueKind::Bool:
            if (!cell_node) sink.add(v.as_bool() ? 1.0 : 0.0);
            return std::nullopt;
        case ValueKind::Empty: return std::nullopt;
        case ValueKind::Error: return v.as_error();
        case ValueKind::Array:
            for (const auto& row : v.as_array()) {
                for (const auto& e : row) {
                    if (e.is_number()) sink.add(e.as_number());
                    if (e.is_error() && !sink.skips_array_errors()) return e.as_error();
                }
            }
            return std::nullopt;
    }
    return std::nullopt;
}

class VectorSink final : public NumberSink {
public:
    void add(double n) override { numbers.push_back(n); }
    std::vector<double> numbers;
};

}  // namespace

std::expected<double, ErrorValue> arg_number(std::span<const Expr> args, std::size_t index, const EvalContext& ctx) {
    const auto v = evaluate_arg(args, index, ctx);
    if (!v) return std::unexpected(v.error());
    return to_number(*v);
}

std::expected<std::string, ErrorValue> arg_text_at(std::span<const Expr> args, std::size_t index,
                                                   const EvalContext& ctx) {
    const auto v = evaluate_arg(args, index, ctx);
    if (!v) return std::unexpected(v.error());
    return to_text(*v);
}

std::expected<std::string, ErrorValue> argument_code_text(std::span<const Expr> args, std::size_t index,
                                                          const EvalContext& ctx) {
    const auto v = evaluate_arg(args, index, ctx);
    if (!v) return std::unexpected(v.error());
    if (v->is_array()) return std::unexpected(ErrorValue::Value);
    return to_text(*v);
}

std::expected<std::string, ErrorValue> expr_text(const Expr& node, const EvalContext& ctx) {
    auto v = eval_node(node, ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    return to_text(*v);
}

std::expected<std::uint64_t, ErrorValue> arg_whole_number(std::span<const Expr> args, std::size_t index,
                                                          const EvalContext& ctx) {
    const auto n = arg_number(args, index, ctx);
    if (!n) return std::unexpected(n.error());
    if (!std::isfinite(*n) || *n < 0.0) return std::unexpected(ErrorValue::Value);
    const double t = std::trunc(*n);
    if (t >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(t);
}

std::expected<std::string, ErrorValue> to_text(const EvalValue& value) {
    switch (value.kind()) {
        case ValueKind::Text: return value.as_text();
        case ValueKind::Bool: return std::string(value.as_bool() ? "TRUE" : "FALSE");
        case ValueKind::Empty: return std::string();
        case ValueKind::Number: return number_as_text(value.as_number());
        case ValueKind::Error: return std::unexpected(value.as_error());
        case ValueKind::Array: return std::unexpected(ErrorValue::Spill);
    }
    return std::string();
}

bool to_bool(const EvalValue& value) {
    switch (value.kind()) {
        case ValueKind::Bool: return value.as_bool();
        case ValueKind::Number: return value.as_number() != 0.0;
        case ValueKind::Text: {
            const std::string t = detail::ascii_lower_copy(text::trim(value.as_text()));
            return t == "1" || t == "true";
        }
        default: return false;
    }
}

std::optional<ErrorValue> visit_numbers(std::span<const Expr> args, const EvalContext& ctx, bool skip_bad_text,
                                        NumberSink& sink) {
    for (const Expr& arg : args) {
        const Expr* node = &arg;
        std::optional<Expr> resolved;
        if (const auto* name = defined_name_node(*node, ctx)) {
            resolved = resolve_defined_name(name->name, ctx);
            if (!resolved) return ErrorValue::Name;
            node = &*resolved;
        }
        if (const auto* cols = node->as<ColRangeToken>()) {
            const auto range = expand_column_range(*cols, ctx);
            if (!range) return ErrorValue::Ref;
            if (auto e = visit_range(*range, ctx, sink)) return e;
            continue;
        }
        if (const auto* cell = node->as<CellRefToken>(); cell && cell->sheet_end) {
            const auto cells = sheet_span_cells(*cell, ctx);
            if (!cells) return ErrorValue::Ref;
            for (const auto& c : *cells) {
                if (auto e = visit_cell_number(c, sink)) return e;
            }
            continue;
        }
        if (const auto* range = node->as<RangeExpr>()) {
            if (auto e = visit_range(*range, ctx, sink)) return e;
            continue;
        }
        const auto v = eval_node(*node, ctx);
        if (!v) return ErrorValue::Value;
        if (auto e = visit_value(*v, node->kind() == ExprKind::CellRef, skip_bad_text, sink)) return e;
    }
    return std::nullopt;
}

std::expected<std::vector<double>, ErrorValue> collect_numbers(std::span<const Expr> args, const EvalContext& ctx,
                                                               bool skip_bad_text) {
    VectorSink sink;
    if (auto e = visit_numbers(args, ctx, skip_bad_text, sink)) return std::unexpected(*e);
    return std::move(sink.numbers);
}

std::expected<std::vector<double>, ErrorValue> first_arg_numbers(std::span<const Expr> args, const EvalContext& ctx) {
    auto numbers = collect_numbers(args.subspan(0, std::min<std::size_t>(1, args.size())), ctx, false);
    if (!numbers) return numbers;
    if (numbers->empty()) return std::unexpected(ErrorValue::Num);
    return numbers;
}

bool value_equals_cell(const EvalValue& value, const CellValue& cell) {
    switch (value.kind()) {
        case ValueKind::Number:
            if (cell.is_number()) return cell.as_number() == value.as_number();
            if (cell.is_string()) {
                const auto n = plain_number(cell.text());
                return n && *n == value.as_number();
            }
            return false;
        case ValueKind::Text:
            if (cell.is_string()) {
                return cell.text().size() == value.as_text().size() && detail::ascii_compare_ci(cell.text(), value.as_text()) == 0;
            }
            if (cell.is_number()) {
                const auto n = plain_number(value.as_text());
                return n && *n == cell.as_number();
            }
            return false;
        case ValueKind::Bool: return cell.is_bool() && cell.as_bool() == value.as_bool();
        case ValueKind::Empty: return cell.is_empty();
        default: return false;
    }
}

bool value_matches_cell(const EvalValue& value, const CellValue& cell) {
    if (value.is_text() && cell.is_string() && value.as_text().find_first_of("*?") != std::string::npos) {
        const auto items = compile_pattern(detail::lower_full(value.as_text()));
        return pattern_prefix_match(lower_chars(cell.text()), items);
    }
    return value_equals_cell(value, cell);
}

std::partial_ordering compare_value_with_cell(const EvalValue& value, const CellValue& cell) {
    if (value.is_text() && cell.is_string()) return order(detail::ascii_compare_ci(value.as_text(), cell.text()));
    if (value.is_text() && cell.is_number()) {
        const auto n = plain_number(value.as_text());
        if (!n) return std::partial_ordering::unordered;
        return order(*n, cell.as_number());
    }
    if (value.is_number() && cell.is_string()) {
        const auto n = plain_number(cell.text());
        if (!n) return std::partial_ordering::unordered;
        return order(value.as_number(), *n);
    }
    if (value.is_number() && cell.is_number()) return order(value.as_number(), cell.as_number());
    return std::partial_ordering::unordered;
}

std::partial_ordering compare_cells(const CellValue& a, const CellValue& b) {
    if (a.is_string() && b.is_string()) return order(detail::ascii_compare_ci(a.text(), b.text()));
    if (a.is_number() && b.is_number()) return order(a.as_number(), b.as_number());
    return std::partial_ordering::unordered;
}

}  // namespace ondrel::sheets::formula
