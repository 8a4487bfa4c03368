#pragma once
// Functions that take one value per argument, applied to arrays: ABS({1,-2}), LEN(B1:B10),
// IF(A1:A10<5;A1:A10), IFERROR(1/(A1:A10-3);0). An argument that evaluates to an array (a range
// read as one, a literal array, an operator over either) makes the call run once per element of
// the combined shape (broadcast.hpp), each run seeing one element of every array argument and
// the scalar arguments as they are; errors stay in their element.
//
// Every argument is evaluated once. The values go to the function through the context
// (PreEvaluated), so that its own readers, which take unevaluated nodes, read them unchanged.
#include "sheets/formula/dispatcher.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ondrel::sheets::formula {

enum class Lifting : std::uint8_t {
    EveryArgument,  // every argument may be an array (ROUND, LEFT, DATE, ...)
    FirstDecides,   // only an array first argument lifts the call; the others are read lazily
                    // otherwise (IF, IFERROR, IFNA: a branch not taken is never evaluated)
};

// How an English function name lifts over arrays; nothing for a function that takes arrays or
// references as they are (aggregates, lookups, ISREF, ROW, ...).
std::optional<Lifting> element_wise_lifting(std::string_view english);

// Calls `impl` element by element when an argument is an array, else once.
EvalResult call_element_wise(FunctionImpl impl, Lifting lifting, std::span<const Expr> args, const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
