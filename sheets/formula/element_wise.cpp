#include "sheets/formula/element_wise.hpp"

#include "sheets/formula/broadcast.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/references.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets::formula {
namespace {

struct ElementWiseFunction {
    std::string_view name;
    Lifting lifting = Lifting::EveryArgument;
};

constexpr ElementWiseFunction kFunctions[] = {
    // Logical.
    {"IF", Lifting::FirstDecides}, {"IFERROR", Lifting::FirstDecides}, {"IFNA", Lifting::FirstDecides},
    {"NOT"},
    // Mathematics and trigonometry.
    {"ABS"}, {"ACOS"}, {"ASIN"}, {"ATAN"}, {"ATAN2"}, {"CEILING"}, {"CEILING.MATH"}, {"COMBIN"}, {"COS"},
    {"COSH"}, {"DEGREES"}, {"EVEN"}, {"EXP"}, {"FACT"}, {"FLOOR"}, {"FLOOR.MATH"}, {"INT"}, {"LN"}, {"LOG"},
    {"LOG10"}, {"MOD"}, {"MROUND"}, {"ODD"}, {"PERMUT"}, {"POWER"}, {"QUOTIENT"}, {"RADIANS"}, {"ROUND"},
    {"ROUNDDOWN"}, {"ROUNDUP"}, {"SIGN"}, {"SIN"}, {"SINH"}, {"SQRT"}, {"TAN"}, {"TANH"}, {"TRUNC"},
    // Text.
    {"CHAR"}, {"CLEAN"}, {"CODE"}, {"DOLLAR"}, {"EXACT"}, {"FIND"}, {"FIXED"}, {"LEFT"}, {"LEN"}, {"LOWER"},
    {"MID"}, {"NUMBERVALUE"}, {"PROPER"}, {"REPLACE"}, {"REPT"}, {"RIGHT"}, {"SEARCH"}, {"SUBSTITUTE"},
    {"TEXT"}, {"TRIM"}, {"UPPER"}, {"VALUE"},
    // Dates and times.
    {"DATE"}, {"DATEDIF"}, {"DATEVALUE"}, {"DAY"}, {"DAYS"}, {"DAYS360"}, {"EDATE"}, {"EOMONTH"}, {"HOUR"},
    {"ISOWEEKNUM"}, {"MINUTE"}, {"MONTH"}, {"SECOND"}, {"TIME"}, {"TIMEVALUE"}, {"WEEKDAY"}, {"WEEKNUM"},
    {"YEAR"}, {"YEARFRAC"},
    // Information.
    {"ERROR.TYPE"}, {"ISBLANK"}, {"ISERR"}, {"ISERROR"}, {"ISEVEN"}, {"ISLOGICAL"}, {"ISNA"}, {"ISNONTEXT"},
    {"ISNUMBER"}, {"ISODD"}, {"ISTEXT"},
    // Engineering.
    {"BIN2DEC"}, {"BIN2HEX"}, {"BIN2OCT"}, {"BITAND"}, {"BITLSHIFT"}, {"BITOR"}, {"BITRSHIFT"}, {"BITXOR"},
    {"CONVERT"}, {"DEC2BIN"}, {"DEC2HEX"}, {"DEC2OCT"}, {"DELTA"}, {"GESTEP"}, {"HEX2BIN"}, {"HEX2DEC"},
    {"HEX2OCT"}, {"OCT2BIN"}, {"OCT2DEC"}, {"OCT2HEX"},
};

// Literals and single cells are one value by their form; anything else may evaluate to an array.
bool may_be_array(const Expr& node) {
    switch (node.kind()) {
        case ExprKind::Number:
        case ExprKind::Str:
        case ExprKind::Bool:
        case ExprKind::Missing:
        case ExprKind::ErroLiteral:
        case ExprKind::CellRef: return false;
        default: return true;
    }
}

// Evaluates the arguments of [first, last) that may be arrays into `values`; true when one is
// an array. An argument whose evaluation fails is left to the function, which answers such a
// failure in its own way.
bool evaluate_arguments(std::span<const Expr> args, std::size_t first, std::size_t last,
                        std::vector<std::optional<EvalValue>>& values, const EvalContext& ctx) {
    bool any_array = false;
    for (std::size_t i = first; i < last; ++i) {
        if (!may_be_array(args[i])) continue;
        auto v = eval_operand(args[i], ctx);
        if (!v) continue;
        any_array = any_array || v->is_array();
        values[i] = std::move(*v);
    }
    return any_array;
}

}  // namespace

std::optional<Lifting> element_wise_lifting(std::string_view english) {
    static const std::unordered_map<std::string_view, Lifting> table = [] {
        std::unordered_map<std::string_view, Lifting> t;
        for (const ElementWiseFunction& f : kFunctions) t.emplace(f.name, f.lifting);
        return t;
    }();
    const auto it = table.find(english);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

EvalResult call_element_wise(FunctionImpl impl, Lifting lifting, std::span<const Expr> args, const EvalContext& ctx) {
    EvalContext plain = ctx;
    plain.shared_depth = &ctx.depth_state();  // one depth and step count for the whole evaluation
    plain.pre_evaluated = nullptr;
    std::vector<std::optional<EvalValue>> values(args.size());
    const std::size_t deciding = lifting == Lifting::FirstDecides ? std::min<std::size_t>(1, args.size()) : args.size();
    const bool lifted = evaluate_arguments(args, 0, deciding, values, plain);
    if (!lifted && std::none_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); })) {
        return impl(args, ctx);
    }
    if (lifted) evaluate_arguments(args, deciding, args.size(), values, plain);

    const PreEvaluated pre{args, values};
    EvalContext inner = plain;
    inner.pre_evaluated = &pre;
    if (!lifted) return impl(args, inner);

    std::vector<const EvalValue*> operands;
    for (const auto& v : values) {
        if (v) operands.push_back(&*v);
    }
    const ArrayShape shape = broadcast_shape(operands);
    if (shape.rows * shape.cols > kMaxMaterialisedCells) return EvalValue::error(ErrorValue::Num);

    // One element of every array argument at a time; the scalars stay as they are.
    std::vector<std::optional<EvalValue>> element(args.size());
    const PreEvaluated element_pre{args, element};
    EvalContext element_ctx = plain;
    element_ctx.pre_evaluated = &element_pre;
    ArrayRows out(shape.rows);
    for (std::size_t r = 0; r < shape.rows; ++r) {
        out[r].reserve(shape.cols);
        for (std::size_t c = 0; c < shape.cols; ++c) {
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (values[i]) element[i] = broadcast_element(*values[i], r, c);
            }
            auto v = impl(args, element_ctx);
            if (!v) return v;
            // A function that answers one element with an array has no single value to give.
            out[r].push_back(v->is_array() ? EvalValue::error(ErrorValue::Value) : std::move(*v));
        }
    }
    return EvalValue::array(std::move(out));
}

}  // namespace ondrel::sheets::formula
