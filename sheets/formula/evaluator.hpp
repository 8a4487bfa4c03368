#pragma once
// Node evaluation and operators: the single entry into evaluation. The recalculation calls it per
// formula cell, the entry points for ad-hoc formulas, the step-by-step evaluation per
// sub-expression, and every function implementation for its own arguments.
#include "sheets/formula/context.hpp"

#include <cstdint>
#include <expected>
#include <span>

namespace ondrel::sheets::formula {

EvalResult eval_node(const Expr& node, const EvalContext& ctx);

// An operand of an infix operator: a range is read as an array of its cells (a resolution
// failure becomes the scalar Error(kind)); anything else is evaluated.
EvalResult eval_operand(const Expr& node, const EvalContext& ctx);

// Scalar semantics of an infix operator: the left error wins, arithmetic through to_number,
// "&" through to_text, comparisons across kinds (numbers < texts < FALSE < TRUE).
EvalResult apply_infix_op(BinaryOp op, const EvalValue& a, const EvalValue& b);
// Element-wise, in the shape of the first array operand; positions outside an array are #N/A.
EvalResult apply_array_op(BinaryOp op, const EvalValue& a, const EvalValue& b);

// Argument `index` as a whole number: evaluated, to_number, finite, truncated toward zero and
// saturated to 64 bits; failures are error values.
std::expected<std::int64_t, ErrorValue> arg_integer_at(std::span<const Expr> args, std::size_t index,
                                                       const EvalContext& ctx);

// LET and LAMBDA.
std::optional<LambdaValue> lambda_from_expr(const Expr& node);
EvalResult eval_let(std::span<const Expr> pairs, const Expr& body, const EvalContext& ctx);
EvalResult apply_lambda(const LambdaValue& lambda, std::span<const Expr> args, const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
