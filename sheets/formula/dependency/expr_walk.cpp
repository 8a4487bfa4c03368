#include "sheets/formula/dependency/expr_walk.hpp"

namespace ondrel::sheets::formula::dependency {

void push_children(const Expr& node, std::vector<const Expr*>& stack) {
    if (const auto* b = node.as<BinaryExpr>()) {
        stack.push_back(&*b->right);
        stack.push_back(&*b->left);
    } else if (const auto* u = node.as<UnaryExpr>()) {
        stack.push_back(&*u->operand);
    } else if (const auto* call = node.as<CallExpr>()) {
        for (auto it = call->args.rbegin(); it != call->args.rend(); ++it) stack.push_back(&*it);
    } else if (const auto* a = node.as<ArrayExpr>()) {
        for (auto r = a->rows.rbegin(); r != a->rows.rend(); ++r) {
            for (auto e = r->rbegin(); e != r->rend(); ++e) stack.push_back(&*e);
        }
    } else if (const auto* ap = node.as<ApplyExpr>()) {
        for (auto it = ap->args.rbegin(); it != ap->args.rend(); ++it) stack.push_back(&*it);
        stack.push_back(&*ap->callee);
    }
}

bool any_node(const Expr& root, const std::function<bool(const Expr&)>& test) {
    std::vector<const Expr*> stack{&root};
    while (!stack.empty()) {
        const Expr* node = stack.back();
        stack.pop_back();
        if (test(*node)) return true;
        push_children(*node, stack);
    }
    return false;
}

}  // namespace ondrel::sheets::formula::dependency
