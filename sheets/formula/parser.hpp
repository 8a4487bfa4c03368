#pragma once
// Recursive-descent parser of the formula grammar. Exponentiation is left-associative, prefix
// minus binds tighter than "^", "%" is postfix and repeatable, "," and ";" both separate
// arguments, an omitted argument is a node of its own, and any primary may be applied like a
// function (LAMBDA(x;x*2)(5)).
#include "sheets/formula/expr.hpp"
#include "sheets/formula/token.hpp"

#include <expected>
#include <vector>

namespace ondrel::sheets::formula {

// Nesting beyond this many levels (parentheses, calls, arrays, prefix signs) is refused with a
// syntax error instead of exhausting the stack.
inline constexpr int kMaxParseDepth = 200;

std::expected<Expr, EvalError> parse_formula(std::vector<Token> tokens);

}  // namespace ondrel::sheets::formula
