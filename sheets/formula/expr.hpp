#pragma once
// The expression tree of a parsed formula. A tree is a plain value: children are owned, copies
// are deep. Copying, comparing and destroying do not recurse along long operator chains (a
// formula of many thousand "+" terms is a left-deep chain of that many nodes); every other kind
// of nesting is bounded by the parser.
#include "sheets/formula/reference.hpp"
#include "sheets/formula/value.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace ondrel::sheets::formula {

enum class BinaryOp : std::uint8_t { Add, Sub, Mul, Div, Pow, Concat, Eq, NotEq, Lt, Gt, Lte, Gte };
enum class UnaryOp : std::uint8_t { Neg, Plus, Percent };

enum class ExprKind : std::uint8_t {
    Number, Str, Bool, Missing, ColRange, ErroLiteral, CellRef, Range, Binary, Unary, Call, Name, Array, Apply
};

class Expr;

// An owned child: copying copies the subtree.
class ExprBox {
public:
    ExprBox() = default;
    explicit ExprBox(Expr e);
    ExprBox(const ExprBox& other);
    ExprBox& operator=(const ExprBox& other);
    ExprBox(ExprBox&&) noexcept = default;
    ExprBox& operator=(ExprBox&&) noexcept = default;
    ~ExprBox();

    const Expr& operator*() const { return *ptr_; }
    const Expr* operator->() const { return ptr_.get(); }
    Expr& get_mut() { return *ptr_; }
    std::unique_ptr<Expr> release() { return std::move(ptr_); }
    bool operator==(const ExprBox& other) const;

private:
    std::unique_ptr<Expr> ptr_;
};

// A rarely used, large node kept out of line so that every node stays small.
template <class T>
class ValueBox {
public:
    explicit ValueBox(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    ValueBox(const ValueBox& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    ValueBox& operator=(const ValueBox& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
        return *this;
    }
    ValueBox(ValueBox&&) noexcept = default;
    ValueBox& operator=(ValueBox&&) noexcept = default;
    const T& get() const { return *ptr_; }
    bool operator==(const ValueBox& other) const { return *ptr_ == *other.ptr_; }

private:
    std::unique_ptr<T> ptr_;
};

struct MissingArg {
    bool operator==(const MissingArg&) const = default;
};
struct RangeExpr {
    CellRefToken start;
    CellRefToken end;
    bool operator==(const RangeExpr&) const = default;
};
struct BinaryExpr {
    ExprBox left;
    ExprBox right;
    BinaryOp op = BinaryOp::Add;
    bool operator==(const BinaryExpr&) const = default;
};
struct UnaryExpr {
    ExprBox operand;
    UnaryOp op = UnaryOp::Neg;
    bool operator==(const UnaryExpr&) const = default;
};
struct CallExpr {
    std::string name;  // as tokenized: upper-cased, a file-form prefix such as "_XLFN." kept
    std::vector<Expr> args;
    bool operator==(const CallExpr&) const;
};
struct NameExpr {
    std::string name;
    bool operator==(const NameExpr&) const = default;
};
struct ArrayExpr {
    std::vector<std::vector<Expr>> rows;  // rows may differ in length
    bool operator==(const ArrayExpr&) const;
};
struct ApplyExpr {
    std::vector<Expr> args;
    ExprBox callee;
    bool operator==(const ApplyExpr&) const;
};

class Expr {
public:
    using Node = std::variant<double, std::string, bool, MissingArg, ValueBox<ColRangeToken>, ErrorValue,
                              CellRefToken, ValueBox<RangeExpr>, BinaryExpr, UnaryExpr, CallExpr, NameExpr, ArrayExpr,
                              ApplyExpr>;

    Expr() : node_(MissingArg{}) {}
    explicit Expr(Node node) : node_(std::move(node)) {}
    Expr(const Expr& other);
    Expr& operator=(const Expr& other);
    Expr(Expr&&) noexcept = default;
    Expr& operator=(Expr&&) noexcept = default;
    ~Expr();

    static Expr number(double n) { return Expr(Node(std::in_place_index<0>, n)); }
    static Expr str(std::string s) { return Expr(Node(std::in_place_index<1>, std::move(s))); }
    static Expr boolean(bool b) { return Expr(Node(std::in_place_index<2>, b)); }
    static Expr missing() { return Expr(); }
    static Expr error(ErrorValue e) { return Expr(Node(std::in_place_index<5>, e)); }
    static Expr cell(CellRefToken r) { return Expr(Node(std::move(r))); }
    static Expr columns(ColRangeToken r) { return Expr(Node(ValueBox<ColRangeToken>(std::move(r)))); }
    static Expr range(CellRefToken a, CellRefToken b) {
        return Expr(Node(ValueBox<RangeExpr>(RangeExpr{std::move(a), std::move(b)})));
    }
    static Expr binary(BinaryOp op, Expr l, Expr r) {
        return Expr(Node(BinaryExpr{ExprBox(std::move(l)), ExprBox(std::move(r)), op}));
    }
    static Expr unary(UnaryOp op, Expr e) { return Expr(Node(UnaryExpr{ExprBox(std::move(e)), op})); }
    static Expr call(std::string name, std::vector<Expr> args) {
        return Expr(Node(CallExpr{std::move(name), std::move(args)}));
    }
    static Expr name(std::string n) { return Expr(Node(NameExpr{std::move(n)})); }
    static Expr array(std::vector<std::vector<Expr>> rows) { return Expr(Node(ArrayExpr{std::move(rows)})); }
    static Expr apply(Expr callee, std::vector<Expr> args) {
        return Expr(Node(ApplyExpr{std::move(args), ExprBox(std::move(callee))}));
    }

    ExprKind kind() const { return static_cast<ExprKind>(node_.index()); }
    const Node& node() const { return node_; }
    Node& node_mut() { return node_; }

    template <class T>
    const T* as() const {
        if constexpr (std::is_same_v<T, RangeExpr> || std::is_same_v<T, ColRangeToken>) {
            const auto* box = std::get_if<ValueBox<T>>(&node_);
            return box ? &box->get() : nullptr;
        } else {
            return std::get_if<T>(&node_);
        }
    }
    double as_number() const { return std::get<0>(node_); }
    const std::string& as_str() const { return std::get<1>(node_); }
    bool as_bool() const { return std::get<2>(node_); }
    ErrorValue as_error() const { return std::get<5>(node_); }

    bool operator==(const Expr& other) const;

private:
    Node node_;
};

}  // namespace ondrel::sheets::formula
