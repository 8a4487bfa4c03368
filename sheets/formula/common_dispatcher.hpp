#pragma once
// The second table of built-in functions: the names the catalogue marks as second-table members
// (regression, matrix, descriptive statistics, AGGREGATE, ...). call_function hands it every
// English name its own table does not hold. The dispatcher evaluates nothing and checks no
// argument count: each member does both itself.
#include "sheets/formula/context.hpp"
#include "sheets/formula/dispatcher.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace ondrel::sheets::formula {

// The implementation of a second-table name, or null (not a member, or not implemented).
FunctionImpl find_common_function(std::string_view english);

// Runs the member of that name; nothing when the name is not handled here.
std::optional<EvalResult> call_common_function(std::string_view english, std::span<const Expr> args,
                                               const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
