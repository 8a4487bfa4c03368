#include "sheets/formula/evaluator.hpp"
#include "sheets/detail/ascii.hpp"

#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/broadcast.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/dispatcher.hpp"
#include "sheets/formula/references.hpp"

#include <cmath>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

// Counts one level of nested evaluation for the lifetime of a frame. Passing the limit marks the
// whole evaluation as exceeded until its outermost frame returns.
class DepthGuard {
public:
    explicit DepthGuard(const EvalContext& ctx) : state_(ctx.depth_state()) {
        if (++state_.depth > kMaxEvalDepth || ++state_.steps > kMaxEvalSteps) state_.exceeded = true;
    }
    ~DepthGuard() {
        if (--state_.depth == 0) {
            state_.exceeded = false;
            state_.steps = 0;
        }
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool exceeded() const { return state_.exceeded; }

private:
    EvalDepth& state_;
};

// ---- comparisons -------------------------------------------------------------------------

int compare_text(const std::string& a, const std::string& b) {
    if (detail::is_ascii(a) && detail::is_ascii(b)) return detail::ascii_compare_ci(a, b);
    const int c = detail::lower_full(a).compare(detail::lower_full(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int kind_class(const EvalValue& v) {
    switch (v.kind()) {
        case ValueKind::Number:
        case ValueKind::Empty: return 0;
        case ValueKind::Text: return 1;
        case ValueKind::Bool: return v.as_bool() ? 3 : 2;
        default: return 4;
    }
}

bool numbers_equal(double a, double b) {
    if (a == b) return true;
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    return std::fabs(a - b) <= scale * 2.220446049250313e-16 * 4.0;
}

EvalValue comparison_result(BinaryOp op, int ordering) {
    bool r = false;
    switch (op) {
        case BinaryOp::Eq: r = ordering == 0; break;
        case BinaryOp::NotEq: r = ordering != 0; break;
        case BinaryOp::Lt: r = ordering < 0; break;
        case BinaryOp::Gt: r = ordering > 0; break;
        case BinaryOp::Lte: r = ordering <= 0; break;
        case BinaryOp::Gte: r = ordering >= 0; break;
        default: break;
    }
    return EvalValue::boolean(r);
}

EvalValue finite_number(double r) { return std::isfinite(r) ? EvalValue::number(r) : EvalValue::error(ErrorValue::Num); }

EvalValue compare(BinaryOp op, const EvalValue& a, const EvalValue& b) {
    const bool equality = op == BinaryOp::Eq || op == BinaryOp::NotEq;
    if (a.is_number() && b.is_number()) {
        const double x = a.as_number();
        const double y = b.as_number();
        if (std::isnan(x) || std::isnan(y)) {
            if (equality) return EvalValue::boolean(op == BinaryOp::NotEq);
            return EvalValue::error(ErrorValue::Value);
        }
        if (equality) return EvalValue::boolean(numbers_equal(x, y) == (op == BinaryOp::Eq));
        return comparison_result(op, x < y ? -1 : (x > y ? 1 : 0));
    }
    if ((a.is_number() && b.is_empty()) || (a.is_empty() && b.is_number()) || (a.is_empty() && b.is_empty())) {
        const double x = a.is_number() ? a.as_number() : 0.0;
        const double y = b.is_number() ? b.as_number() : 0.0;
        if (std::isnan(x) || std::isnan(y)) {
            if (equality) return EvalValue::boolean(op == BinaryOp::NotEq);
            return EvalValue::error(ErrorValue::Value);
        }
        return comparison_result(op, x < y ? -1 : (x > y ? 1 : 0));
    }
    const bool a_text = a.is_text() || (a.is_empty() && b.is_text());
    const bool b_text = b.is_text() || (b.is_empty() && a.is_text());
    if (a_text && b_text) {
        static const std::string kEmpty;
        return comparison_result(op, compare_text(a.is_text() ? a.as_text() : kEmpty, b.is_text() ? b.as_text() : kEmpty));
    }
    if (a.is_bool() && b.is_bool()) {
        const int x = a.as_bool() ? 1 : 0;
        const int y = b.as_bool() ? 1 : 0;
        return comparison_result(op, x - y);
    }
    const int ca = kind_class(a);
    const int cb = kind_class(b);
    return comparison_result(op, ca < cb ? -1 : (ca > cb ? 1 : 0));
}

// ---- names, arrays, application ----------------------------------------------------------

EvalResult eval_name(const NameExpr& node, const EvalContext& ctx) {
    const std::string_view name = strip_file_prefix(node.name);
    if (ctx.scope != nullptr) {
        if (const BoundValue* bound = lookup_binding(ctx.scope, normalise_name(name))) {
            if (const auto* value = std::get_if<EvalValue>(bound)) return *value;
            if (const auto* reference = std::get_if<ReferenceValue>(bound)) return eval_node(reference->node, ctx);
            return EvalValue::error(ErrorValue::Calc);
        }
    }
    const auto resolved = resolve_defined_name(name, ctx);
    if (!resolved) return EvalValue::error(ErrorValue::Name);
    auto value = eval_node(*resolved, ctx);
    if (!value) return EvalValue::error(ErrorValue::Ref);
    return value;
}

EvalResult eval_array(const ArrayExpr& node, const EvalContext& ctx) {
    bool all_empty = true;
    for (const auto& row : node.rows) all_empty = all_empty && row.empty();
    if (all_empty) return EvalValue::error(ErrorValue::Value);
    ArrayRows rows;
    rows.reserve(node.rows.size());
    for (const auto& row : node.rows) {
        auto& out = rows.emplace_back();
        out.reserve(row.size());
        for (const Expr& e : row) {
            auto v = eval_node(e, ctx);
            if (!v) return v;
            out.push_back(std::move(*v));
        }
    }
    return EvalValue::array(std::move(rows));
}

// What a LET name or a lambda parameter holds: a lambda literal stays a lambda, a reference stays
// a reference (so that SUM, ROWS or ISREF of the variable read it as one), anything else is
// evaluated.
std::expected<BoundValue, EvalError> bound_value(const Expr& node, const EvalContext& ctx) {
    if (auto lambda = lambda_from_expr(node)) return BoundValue(std::move(*lambda));
    if (const auto* name = node.as<NameExpr>(); name != nullptr && ctx.scope != nullptr) {
        if (const BoundValue* bound = lookup_binding(ctx.scope, normalise_name(name->name))) {
            if (std::holds_alternative<ReferenceValue>(*bound)) return *bound;
        }
    }
    std::optional<Expr> storage;
    if (const Expr* reference = reference_node(node, ctx, storage)) {
        return BoundValue(ReferenceValue{storage ? std::move(*storage) : *reference});
    }
    auto v = eval_node(node, ctx);
    if (!v) return std::unexpected(std::move(v.error()));
    return BoundValue(std::move(*v));
}

// Binds lambda arguments.
std::expected<Scope, EvalError> bind_arguments(const std::vector<std::string>& params, std::span<const Expr> args,
                                               const EvalContext& ctx, const Scope* parent) {
    Scope frame;
    frame.parent = parent;
    frame.bindings.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        auto bound = bound_value(args[i], ctx);
        if (!bound) return std::unexpected(std::move(bound.error()));
        frame.bindings.push_back(Binding{params[i], std::move(*bound)});
    }
    return frame;
}

EvalResult apply_curried_lambda(const LambdaValue& inner, std::span<const Expr> inner_args,
                                std::span<const Expr> outer_args, const EvalContext& ctx) {
    if (inner_args.size() != inner.params.size()) return EvalValue::error(ErrorValue::Value);
    auto frame = bind_arguments(inner.params, inner_args, ctx, ctx.scope);
    if (!frame) return std::unexpected(std::move(frame.error()));
    const auto body = lambda_from_expr(*inner.body);
    if (!body) return EvalValue::error(ErrorValue::Value);
    return apply_lambda(*body, outer_args, ctx.with_scope(&*frame));
}

EvalResult eval_apply(const ApplyExpr& node, const EvalContext& ctx) {
    const Expr& callee = *node.callee;
    if (auto lambda = lambda_from_expr(callee)) return apply_lambda(*lambda, node.args, ctx);
    if (const auto* name = callee.as<NameExpr>()) {
        if (ctx.scope == nullptr) return EvalValue::error(ErrorValue::Value);
        const BoundValue* bound = lookup_binding(ctx.scope, normalise_name(name->name));
        if (bound == nullptr) return EvalValue::error(ErrorValue::Value);
        if (const auto* lambda_value = std::get_if<LambdaValue>(bound)) {
            const LambdaValue copy = *lambda_value;
            return apply_lambda(copy, node.args, ctx);
        }
        return EvalValue::error(ErrorValue::Value);
    }
    if (const auto* inner = callee.as<ApplyExpr>()) {
        if (auto lambda = lambda_from_expr(*inner->callee)) return apply_curried_lambda(*lambda, inner->args, node.args, ctx);
    }
    return EvalValue::error(ErrorValue::Value);
}

EvalValue apply_prefix_op(UnaryOp op, const EvalValue& v) {
    const auto n = to_number(v);
    if (!n) return EvalValue::error(n.error());
    return EvalValue::number(op == UnaryOp::Neg ? -*n : *n / 100.0);
}

EvalResult eval_unary(const UnaryExpr& node, const EvalContext& ctx) {
    auto v = eval_operand(*node.operand, ctx);
    if (!v || node.op == UnaryOp::Plus) return v;
    if (!v->is_array()) return apply_prefix_op(node.op, *v);
    ArrayRows out;
    out.reserve(v->as_array().size());
    for (const auto& row : v->as_array()) {
        auto& dest = out.emplace_back();
        dest.reserve(row.size());
        for (const EvalValue& e : row) dest.push_back(apply_prefix_op(node.op, e));
    }
    return EvalValue::array(std::move(out));
}

EvalResult combine(BinaryOp op, const EvalValue& a, const EvalValue& b) {
    if (a.is_array() || b.is_array()) return apply_array_op(op, a, b);
    return apply_infix_op(op, a, b);
}

// Operator chains are left-deep trees ("1+2+3+..."): the left spine is walked in a loop, so a
// chain of any length costs constant stack.
EvalResult eval_binary(const BinaryExpr& top, const EvalContext& ctx) {
    constexpr std::size_t kInline = 32;
    const BinaryExpr* inline_spine[kInline];
    std::vector<const BinaryExpr*> spilled;
    std::size_t count = 0;
    const Expr* leftmost = nullptr;
    for (const BinaryExpr* b = &top;;) {
        if (count < kInline) {
            inline_spine[count] = b;
        } else {
            if (spilled.empty()) spilled.assign(inline_spine, inline_spine + kInline);
            spilled.push_back(b);
        }
        ++count;
        const Expr& left = *b->left;
        const BinaryExpr* next = left.as<BinaryExpr>();
        if (next == nullptr) {
            leftmost = &left;
            break;
        }
        b = next;
    }
    auto at = [&](std::size_t i) { return count <= kInline ? inline_spine[i] : spilled[i]; };

    auto acc = eval_operand(*leftmost, ctx);
    if (!acc) return acc;
    for (std::size_t i = count; i-- > 0;) {
        const BinaryExpr* b = at(i);
        auto right = eval_operand(*b->right, ctx);
        if (!right) return right;
        acc = combine(b->op, *acc, *right);
        if (!acc) return acc;
    }
    return acc;
}

}  // namespace

std::optional<std::size_t> EvalContext::sheet_index() const {
    if (workbook == nullptr || sheet == nullptr) return std::nullopt;
    const auto& sheets = workbook->sheets;
    if (!sheets.empty() && sheet >= sheets.data() && sheet < sheets.data() + sheets.size()) {
        return static_cast<std::size_t>(sheet - sheets.data());
    }
    return find_sheet_index(sheets, sheet->name);
}

std::string_view strip_file_prefix(std::string_view name) {
    if (name.size() <= 6) return name;
    const std::string_view prefix = name.substr(0, 6);
    if (detail::ascii_iequals(prefix, "_xlfn.") || detail::ascii_iequals(prefix, "_xlpm.")) return name.substr(6);
    return name;
}

std::string normalise_name(std::string_view name) {
    return detail::ascii_upper_copy(strip_file_prefix(name));
}

const BoundValue* lookup_binding(const Scope* scope, std::string_view name) {
    for (const Scope* s = scope; s != nullptr; s = s->parent) {
        for (auto it = s->bindings.rbegin(); it != s->bindings.rend(); ++it) {
            if (it->name == name) return &it->value;
        }
    }
    return nullptr;
}

bool is_lambda_name(std::string_view name) { return detail::ascii_iequals(strip_file_prefix(name), "LAMBDA"); }

EvalResult eval_node(const Expr& node, const EvalContext& ctx) {
    if (ctx.pre_evaluated != nullptr) {
        if (const EvalValue* known = ctx.pre_evaluated->find(node)) return *known;
    }
    DepthGuard guard(ctx);
    if (guard.exceeded()) return EvalValue::error(ErrorValue::Calc);
    switch (node.kind()) {
        case ExprKind::Number: return EvalValue::number(node.as_number());
        case ExprKind::Str: return EvalValue::text(node.as_str());
        case ExprKind::Bool: return EvalValue::boolean(node.as_bool());
        case ExprKind::Missing: return EvalValue::number(0.0);
        case ExprKind::ColRange: return EvalValue::error(ErrorValue::Value);
        case ExprKind::ErroLiteral: return EvalValue::error(node.as_error());
        case ExprKind::CellRef: return cell_reference_value(*node.as<CellRefToken>(), ctx);
        case ExprKind::Range: return EvalValue::error(ErrorValue::Value);
        case ExprKind::Binary: return eval_binary(*node.as<BinaryExpr>(), ctx);
        case ExprKind::Unary: return eval_unary(*node.as<UnaryExpr>(), ctx);
        case ExprKind::Call: {
            const auto& call = *node.as<CallExpr>();
            return call_function(call.name, call.args, ctx);
        }
        case ExprKind::Name: return eval_name(*node.as<NameExpr>(), ctx);
        case ExprKind::Array: return eval_array(*node.as<ArrayExpr>(), ctx);
        case ExprKind::Apply: return eval_apply(*node.as<ApplyExpr>(), ctx);
    }
    return EvalValue::error(ErrorValue::Value);
}

EvalResult eval_operand(const Expr& node, const EvalContext& ctx) {
    if (ctx.pre_evaluated != nullptr) {
        if (const EvalValue* known = ctx.pre_evaluated->find(node)) return *known;
    }
    if (const auto* name = node.as<NameExpr>()) {
        // A variable holding a reference, or a defined name (resolved once), read as its cells.
        if (ctx.scope != nullptr) {
            if (const BoundValue* bound = lookup_binding(ctx.scope, normalise_name(name->name))) {
                const auto* reference = std::get_if<ReferenceValue>(bound);
                return reference != nullptr ? eval_operand(reference->node, ctx) : eval_node(node, ctx);
            }
        }
        const auto resolved = resolve_defined_name(strip_file_prefix(name->name), ctx);
        if (!resolved) return EvalValue::error(ErrorValue::Name);
        auto value = eval_operand(*resolved, ctx);
        if (!value) return EvalValue::error(ErrorValue::Ref);
        return value;
    }
    std::optional<RangeExpr> expanded;
    if (const auto* columns = node.as<ColRangeToken>()) {
        expanded = expand_column_range(*columns, ctx);
        if (!expanded) return EvalValue::error(ErrorValue::Ref);
    }
    const auto* range = expanded ? &*expanded : node.as<RangeExpr>();
    if (range == nullptr) return eval_node(node, ctx);
    auto values = reference_array(*range, ctx);
    if (!values) return EvalValue::error(values.error());
    return EvalValue::array(std::move(*values));
}

EvalResult apply_infix_op(BinaryOp op, const EvalValue& a, const EvalValue& b) {
    if (a.is_error()) return a;
    if (b.is_error()) return b;
    switch (op) {
        case BinaryOp::Add:
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Pow: {
            const auto x = to_number(a);
            if (!x) return EvalValue::error(x.error());
            const auto y = to_number(b);
            if (!y) return EvalValue::error(y.error());
            switch (op) {
                // An overflow is #NUM!, never an infinity a cell could not hold.
                case BinaryOp::Add: return finite_number(*x + *y);
                case BinaryOp::Sub: return finite_number(*x - *y);
                case BinaryOp::Mul: return finite_number(*x * *y);
                case BinaryOp::Div:
                    if (*y == 0.0) return EvalValue::error(ErrorValue::DivZero);
                    return finite_number(*x / *y);
                default: {
                    if (*x == 0.0 && *y < 0.0) return EvalValue::error(ErrorValue::DivZero);
                    const double r = std::pow(*x, *y);
                    if (!std::isfinite(r)) return EvalValue::error(ErrorValue::Num);
                    return EvalValue::number(r);
                }
            }
        }
        case BinaryOp::Concat: {
            auto x = to_text(a);
            if (!x) return EvalValue::error(x.error());
            const auto y = to_text(b);
            if (!y) return EvalValue::error(y.error());
            x->append(*y);
            return EvalValue::text(std::move(*x));
        }
        default: return compare(op, a, b);
    }
}

EvalResult apply_array_op(BinaryOp op, const EvalValue& a, const EvalValue& b) {
    const EvalValue* operands[] = {&a, &b};
    const ArrayShape shape = broadcast_shape(operands);
    ArrayRows out;
    out.reserve(shape.rows);
    for (std::size_t r = 0; r < shape.rows; ++r) {
        auto& row = out.emplace_back();
        row.reserve(shape.cols);
        for (std::size_t c = 0; c < shape.cols; ++c) {
            auto v = apply_infix_op(op, broadcast_element(a, r, c), broadcast_element(b, r, c));
            if (!v) return v;
            row.push_back(std::move(*v));
        }
    }
    return EvalValue::array(std::move(out));
}

std::expected<std::int64_t, ErrorValue> arg_integer_at(std::span<const Expr> args, std::size_t index,
                                                       const EvalContext& ctx) {
    if (index >= args.size()) return std::unexpected(ErrorValue::Value);
    const auto v = eval_node(args[index], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    const auto n = to_number(*v);
    if (!n) return std::unexpected(n.error());
    if (!std::isfinite(*n)) return std::unexpected(ErrorValue::Value);
    const double t = std::trunc(*n);
    if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

std::optional<LambdaValue> lambda_from_expr(const Expr& node) {
    const auto* call = node.as<CallExpr>();
    if (call == nullptr || call->args.empty() || !is_lambda_name(call->name)) return std::nullopt;
    LambdaValue lambda;
    for (std::size_t i = 0; i + 1 < call->args.size(); ++i) {
        const auto* param = call->args[i].as<NameExpr>();
        if (param == nullptr) return std::nullopt;
        lambda.params.push_back(normalise_name(param->name));
    }
    lambda.body = &call->args.back();
    return lambda;
}

EvalResult eval_let(std::span<const Expr> pairs, const Expr& body, const EvalContext& ctx) {
    if (pairs.size() < 2) return eval_node(body, ctx);
    const auto* name = pairs[0].as<NameExpr>();
    if (name == nullptr) return EvalValue::error(ErrorValue::Name);
    Scope frame;
    frame.parent = ctx.scope;
    auto bound = bound_value(pairs[1], ctx);
    if (!bound) return std::unexpected(std::move(bound.error()));
    frame.bindings.push_back(Binding{normalise_name(name->name), std::move(*bound)});
    return eval_let(pairs.subspan(2), body, ctx.with_scope(&frame));
}

EvalResult apply_lambda(const LambdaValue& lambda, std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != lambda.params.size()) return EvalValue::error(ErrorValue::Value);
    auto frame = bind_arguments(lambda.params, args, ctx, ctx.scope);
    if (!frame) return std::unexpected(std::move(frame.error()));
    return eval_node(*lambda.body, ctx.with_scope(&*frame));
}

}  // namespace ondrel::sheets::formula
