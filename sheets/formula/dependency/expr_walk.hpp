#pragma once
// The walks over parsed formulas keep their own stack: operator chains can be thousands of nodes
// deep, and a recursive walk would run out of stack on them.
#include "sheets/formula/expr.hpp"

#include <functional>
#include <vector>

namespace ondrel::sheets::formula::dependency {

// Pushes the node's children (operands, arguments, array elements, the callee of an invocation
// before its arguments) so that popping the stack visits them in written order.
void push_children(const Expr& node, std::vector<const Expr*>& stack);

// True as soon as `test` holds for a node of the tree (nodes in written order).
bool any_node(const Expr& root, const std::function<bool(const Expr&)>& test);

}  // namespace ondrel::sheets::formula::dependency
