#include "sheets/formula/expr.hpp"

namespace ondrel::sheets::formula {

ExprBox::ExprBox(Expr e) : ptr_(std::make_unique<Expr>(std::move(e))) {}
ExprBox::ExprBox(const ExprBox& other) : ptr_(other.ptr_ ? std::make_unique<Expr>(*other.ptr_) : nullptr) {}
ExprBox& ExprBox::operator=(const ExprBox& other) {
    if (this != &other) ptr_ = other.ptr_ ? std::make_unique<Expr>(*other.ptr_) : nullptr;
    return *this;
}
ExprBox::~ExprBox() = default;

bool ExprBox::operator==(const ExprBox& other) const {
    if (!ptr_ || !other.ptr_) return ptr_ == other.ptr_;
    return *ptr_ == *other.ptr_;
}

bool CallExpr::operator==(const CallExpr& o) const { return name == o.name && args == o.args; }
bool ArrayExpr::operator==(const ArrayExpr& o) const { return rows == o.rows; }
bool ApplyExpr::operator==(const ApplyExpr& o) const { return args == o.args && callee == o.callee; }

namespace {

// Moves the children of `node` out into `pending`, so that they are destroyed by the loop below
// instead of by nested destructor calls.
void detach_children(Expr::Node& node, std::vector<std::unique_ptr<Expr>>& pending) {
    auto take_box = [&](ExprBox& box) {
        if (auto p = box.release()) pending.push_back(std::move(p));
    };
    auto take_list = [&](std::vector<Expr>& list) {
        for (Expr& e : list) pending.push_back(std::make_unique<Expr>(std::move(e)));
        list.clear();
    };
    if (auto* b = std::get_if<BinaryExpr>(&node)) {
        take_box(b->left);
        take_box(b->right);
    } else if (auto* u = std::get_if<UnaryExpr>(&node)) {
        take_box(u->operand);
    } else if (auto* a = std::get_if<ApplyExpr>(&node)) {
        take_box(a->callee);
        take_list(a->args);
    }
}

bool has_boxed_children(const Expr::Node& node) {
    return std::holds_alternative<BinaryExpr>(node) || std::holds_alternative<UnaryExpr>(node) ||
           std::holds_alternative<ApplyExpr>(node);
}

// The left spine of a chain of binary operators, top first, and the operand at its bottom.
template <class Visit>
const Expr& walk_left_spine(const Expr& top, Visit&& visit) {
    const Expr* e = &top;
    while (const auto* b = e->as<BinaryExpr>()) {
        visit(*b);
        e = &*b->left;
    }
    return *e;
}

}  // namespace

Expr::Expr(const Expr& other) {
    if (!other.as<BinaryExpr>()) {
        node_ = other.node_;
        return;
    }
    std::vector<const BinaryExpr*> spine;
    const Expr& bottom = walk_left_spine(other, [&](const BinaryExpr& b) { spine.push_back(&b); });
    Expr acc = bottom;
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        acc = Expr(Node(BinaryExpr{ExprBox(std::move(acc)), (*it)->right, (*it)->op}));
    }
    node_ = std::move(acc.node_);
}

Expr& Expr::operator=(const Expr& other) {
    if (this != &other) *this = Expr(other);
    return *this;
}

bool Expr::operator==(const Expr& other) const {
    const Expr* a = this;
    const Expr* b = &other;
    while (true) {
        const auto* x = a->as<BinaryExpr>();
        const auto* y = b->as<BinaryExpr>();
        if (x == nullptr || y == nullptr) break;
        if (x->op != y->op || !(x->right == y->right)) return false;
        a = &*x->left;
        b = &*y->left;
    }
    return a->node_ == b->node_;
}

Expr::~Expr() {
    if (!has_boxed_children(node_)) return;
    std::vector<std::unique_ptr<Expr>> pending;
    detach_children(node_, pending);
    while (!pending.empty()) {
        std::unique_ptr<Expr> e = std::move(pending.back());
        pending.pop_back();
        detach_children(e->node_, pending);
        // `e` now has no boxed children left and is destroyed without recursion.
    }
}

}  // namespace ondrel::sheets::formula
