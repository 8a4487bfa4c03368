// Logical and text functions of the dispatcher: IF, NA, PI, OR, T, ISREF, LEN, MID, UPPER,
// CONCATENATE and NUMBERVALUE. Each evaluates only the arguments it needs (IF one
// branch, OR up to the first argument that decides).
#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/references.hpp"
#include "sheets/formula/truth.hpp"

#include <numbers>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// IF (SE): a Text condition is #VALUE! (even "TRUE"), an array #SPILL!; the branch not chosen is
// never evaluated.
EvalResult if_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    auto condition = eval_node(args[0], ctx);
    if (!condition) return condition;
    bool then = false;
    switch (condition->kind()) {
        case ValueKind::Bool: then = condition->as_bool(); break;
        case ValueKind::Number: then = condition->as_number() != 0.0; break;
        case ValueKind::Empty: then = false; break;
        case ValueKind::Text: return error(ErrorValue::Value);
        case ValueKind::Error: return *condition;
        case ValueKind::Array: return error(ErrorValue::Spill);
    }
    if (then) return eval_node(args[1], ctx);
    if (args.size() == 3) return eval_node(args[2], ctx);
    return EvalValue::boolean(false);
}

EvalResult na(std::span<const Expr> args, const EvalContext&) {
    return error(args.empty() ? ErrorValue::NotAvailable : ErrorValue::Value);
}

EvalResult pi(std::span<const Expr> args, const EvalContext&) {
    if (!args.empty()) return error(ErrorValue::Value);
    return EvalValue::number(std::numbers::pi);
}

// OR (OU): the first true argument decides; an error met before it is the result.
EvalResult or_function(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty()) return error(ErrorValue::Value);
    for (const Expr& arg : args) {
        const auto v = eval_node(arg, ctx);
        if (!v) return error(ErrorValue::Value);
        const auto truths = truth_counts(*v);
        if (!truths) return error(truths.error());
        if (truths->true_count > 0) return EvalValue::boolean(true);
    }
    return EvalValue::boolean(false);
}

EvalResult t(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    auto v = eval_node(args[0], ctx);
    if (!v) return error(ErrorValue::Value);
    if (v->is_text() || v->is_error()) return v;
    return EvalValue::text("");
}

// ISREF (EREF): decided by the form of the argument, which is not evaluated; a name counts
// whether or not it is defined (a LET or LAMBDA variable only when it holds a reference), a
// whole-column range does not count.
EvalResult isref(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const ExprKind k = args[0].kind();
    // A LET or LAMBDA variable is a reference only when it holds one.
    if (k == ExprKind::Name) return EvalValue::boolean(defined_name_node(args[0], ctx) != nullptr);
    return EvalValue::boolean(k == ExprKind::CellRef || k == ExprKind::Range);
}

EvalResult len(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto s = expr_text(args[0], ctx);
    if (!s) return error(s.error());
    return EvalValue::number(static_cast<double>(text::count_code_points(*s)));
}

// MID (EXT.TEXTO): counts in code points; a start past the end gives the empty text.
EvalResult mid(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    const auto s = expr_text(args[0], ctx);
    if (!s) return error(s.error());
    const auto start = arg_whole_number(args, 1, ctx);
    if (!start) return error(start.error());
    if (*start == 0) return error(ErrorValue::Value);
    const auto count = arg_whole_number(args, 2, ctx);
    if (!count) return error(count.error());
    const std::uint64_t first = *start - 1;
    const std::uint64_t last = count.value() > UINT64_MAX - first ? UINT64_MAX : first + *count;
    const std::size_t from = detail::code_point_offset(*s, first);
    const std::size_t to = from + detail::code_point_offset(std::string_view(*s).substr(from), last - first);
    return EvalValue::text(s->substr(from, to - from));
}

EvalResult upper(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto s = expr_text(args[0], ctx);
    if (!s) return error(s.error());
    return EvalValue::text(detail::upper_full(*s));
}

// CONCATENATE (CONCATENAR): a range argument is not expanded (it is #VALUE!).
EvalResult concatenate(std::span<const Expr> args, const EvalContext& ctx) {
    std::string out;
    for (const Expr& arg : args) {
        const auto v = eval_node(arg, ctx);
        if (!v) return error(ErrorValue::Value);
        const auto s = to_text(*v);
        if (!s) return error(s.error());
        out += *s;
    }
    return EvalValue::text(std::move(out));
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s, pos, hit - pos);
        out.append(to);
    }
    out.append(s, pos);
    s = std::move(out);
}

// NUMBERVALUE (VALORNUMERICO): the group separator removed, the decimal separator turned into a
// point, then the plain decimal form with nothing trimmed.
EvalResult numbervalue(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 3) return error(ErrorValue::Value);
    auto s = arg_text_at(args, 0, ctx);
    if (!s) return error(s.error());
    std::string decimal = ".";
    std::string group = ",";
    if (args.size() >= 2) {
        auto d = arg_text_at(args, 1, ctx);
        if (!d) return error(d.error());
        decimal = std::move(*d);
    }
    if (args.size() == 3) {
        auto g = arg_text_at(args, 2, ctx);
        if (!g) return error(g.error());
        group = std::move(*g);
    }
    replace_all(*s, group, "");
    replace_all(*s, decimal, ".");
    const auto n = parse_plain_number(*s);
    if (!n) return error(ErrorValue::Value);
    return EvalValue::number(*n);
}

constexpr FunctionEntry kEntries[] = {
    {"IF", if_function}, {"NA", na},     {"PI", pi},         {"OR", or_function},   {"T", t},
    {"ISREF", isref},    {"LEN", len},   {"MID", mid},       {"UPPER", upper},      
    {"CONCATENATE", concatenate}, {"NUMBERVALUE", numbervalue},
};

}  // namespace

std::span<const FunctionEntry> logical_text() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
