#pragma once
// Arguments that name cells: a range, a single cell (read as the one-cell range it is), a
// whole-column range bounded by the stored rows, or a defined name standing for one of these.
// The functions that count texts and booleans found in references (MAXA and its kin) and
// AGGREGATE walk such arguments cell by cell; anything else they evaluate.
#include "sheets/formula/context.hpp"

#include <expected>
#include <optional>

namespace ondrel::sheets::formula {

// The range an argument node names, or nothing when the node is not a reference (a literal, an
// expression, a name standing for a value). A name that is not defined is Error(Name), a
// whole-column range on a missing sheet Error(Ref).
std::optional<std::expected<RangeExpr, ErrorValue>> reference_argument(const Expr& node, const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
