#include "sheets/formula/parser.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::formula {
namespace {

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::expected<Expr, EvalError> run() {
        auto e = comparison();
        if (!e) return e;
        if (cursor_ < tokens_.size()) {
            return fail("tokens extras após expressão: " +
                        debug_string(std::span<const Token>(tokens_).subspan(cursor_)));
        }
        return e;
    }

private:
    using R = std::expected<Expr, EvalError>;

    static std::unexpected<EvalError> fail(std::string message) {
        return std::unexpected(EvalError::syntax(std::move(message)));
    }

    const Token* peek() const { return cursor_ < tokens_.size() ? &tokens_[cursor_] : nullptr; }
    bool at(TokenKind k) const { return cursor_ < tokens_.size() && tokens_[cursor_].kind == k; }
    std::optional<Token> peek_copy() const {
        if (cursor_ < tokens_.size()) return tokens_[cursor_];
        return std::nullopt;
    }

    std::optional<EvalError> expect(TokenKind kind, std::string_view context) {
        if (cursor_ >= tokens_.size()) return EvalError::syntax(fmt::format("{}: EOF inesperado", context));
        const Token& found = tokens_[cursor_++];
        if (found.kind == kind) return std::nullopt;
        return EvalError::syntax(
            fmt::format("{}: esperado {}, achou {}", context, debug_string(Token::op(kind)), debug_string(found)));
    }

    // Counts one level of nesting for the scope of a recursive call.
    class Nest {
    public:
        explicit Nest(int& depth) : depth_(depth) { ++depth_; }
        ~Nest() { --depth_; }
        bool too_deep() const { return depth_ > kMaxParseDepth; }

    private:
        int& depth_;
    };

    // Not a level of its own: the parenthesis, call, array or sign that leads here counted one.
    R comparison() { return binary_level(0); }

    // Levels: 0 comparison, 1 concatenation, 2 additive, 3 multiplicative, 4 power.
    static std::optional<BinaryOp> level_op(int level, TokenKind k) {
        switch (level) {
            case 0:
                switch (k) {
                    case TokenKind::Eq: return BinaryOp::Eq;
                    case TokenKind::NotEq: return BinaryOp::NotEq;
                    case TokenKind::Lt: return BinaryOp::Lt;
                    case TokenKind::Gt: return BinaryOp::Gt;
                    case TokenKind::Lte: return BinaryOp::Lte;
                    case TokenKind::Gte: return BinaryOp::Gte;
                    default: return std::nullopt;
                }
            case 1: return k == TokenKind::Ampersand ? std::optional(BinaryOp::Concat) : std::nullopt;
            case 2:
                if (k == TokenKind::Plus) return BinaryOp::Add;
                if (k == TokenKind::Minus) return BinaryOp::Sub;
                return std::nullopt;
            case 3:
                if (k == TokenKind::Star) return BinaryOp::Mul;
                if (k == TokenKind::Slash) return BinaryOp::Div;
                return std::nullopt;
            case 4: return k == TokenKind::Caret ? std::optional(BinaryOp::Pow) : std::nullopt;
            default: return std::nullopt;
        }
    }

    R binary_level(int level) {
        if (level == 5) return prefix();
        R left = binary_level(level + 1);
        if (!left) return left;
        while (const Token* t = peek()) {
            const auto op = level_op(level, t->kind);
            if (!op) break;
            ++cursor_;
            R right = binary_level(level + 1);
            if (!right) return right;
            left = Expr::binary(*op, std::move(*left), std::move(*right));
        }
        return left;
    }

    R prefix() {
        if (at(TokenKind::Minus) || at(TokenKind::Plus)) {
            const UnaryOp op = at(TokenKind::Minus) ? UnaryOp::Neg : UnaryOp::Plus;
            ++cursor_;
            Nest nest(depth_);
            if (nest.too_deep()) {
                return fail(fmt::format("fórmula aninhada demais (mais de {} níveis)", kMaxParseDepth));
            }
            R operand = prefix();
            if (!operand) return operand;
            return Expr::unary(op, std::move(*operand));
        }
        R p = primary();
        if (!p) return p;
        return postfix(std::move(*p));
    }

    // Each postfix operator wraps the tree once more: they count against the nesting limit.
    R postfix(Expr e) {
        for (int wraps = 0;; ++wraps) {
            if (depth_ + wraps > kMaxParseDepth) {
                return fail(fmt::format("fórmula aninhada demais (mais de {} níveis)", kMaxParseDepth));
            }
            if (at(TokenKind::Percent)) {
                ++cursor_;
                e = Expr::unary(UnaryOp::Percent, std::move(e));
                continue;
            }
            if (!at(TokenKind::LParen)) return e;
            ++cursor_;
            std::vector<Expr> args;
            if (!at(TokenKind::RParen)) {
                while (true) {
                    R arg = comparison();
                    if (!arg) return arg;
                    args.push_back(std::move(*arg));
                    if (at(TokenKind::Comma) || at(TokenKind::Semicolon)) {
                        ++cursor_;
                        continue;
                    }
                    if (at(TokenKind::RParen)) break;
                    return fail("esperado ',' ou ')' em aplicação de lambda, achou " + debug_string(peek_copy()));
                }
            }
            if (auto err = expect(TokenKind::RParen, "fechamento de aplicação de lambda")) return std::unexpected(*err);
            e = Expr::apply(std::move(e), std::move(args));
        }
    }

    R call(std::string name) {
        const std::string context = "chamada de função " + name;
        if (auto err = expect(TokenKind::LParen, context)) return std::unexpected(*err);
        std::vector<Expr> args;
        if (!at(TokenKind::RParen)) {
            while (true) {
                if (at(TokenKind::RParen) || at(TokenKind::Comma) || at(TokenKind::Semicolon)) {
                    args.push_back(Expr::missing());
                } else {
                    R arg = comparison();
                    if (!arg) return arg;
                    args.push_back(std::move(*arg));
                }
                if (at(TokenKind::Comma) || at(TokenKind::Semicolon)) {
                    ++cursor_;
                    continue;
                }
                if (at(TokenKind::RParen)) break;
                return fail(fmt::format("esperado ',' ou ')' em args de {}, achou {}", name, debug_string(peek_copy())));
            }
        }
        if (auto err = expect(TokenKind::RParen, "fechamento de " + name)) return std::unexpected(*err);
        return Expr::call(std::move(name), std::move(args));
    }

    R array_literal() {
        std::vector<std::vector<Expr>> rows;
        if (at(TokenKind::RBrace)) {
            ++cursor_;
            return Expr::array(std::move(rows));
        }
        std::vector<Expr> row;
        while (true) {
            R element = comparison();
            if (!element) return element;
            row.push_back(std::move(*element));
            if (at(TokenKind::Comma)) {
                ++cursor_;
                continue;
            }
            if (at(TokenKind::Semicolon)) {
                ++cursor_;
                rows.push_back(std::move(row));
                row.clear();
                continue;
            }
            if (at(TokenKind::RBrace)) {
                ++cursor_;
                rows.push_back(std::move(row));
                return Expr::array(std::move(rows));
            }
            return fail("esperado ',', ';' ou '}' em array literal, achou " + debug_string(peek_copy()));
        }
    }

    R primary() {
        if (cursor_ >= tokens_.size()) return fail("expressão esperada, EOF encontrado");
        Token& t = tokens_[cursor_++];
        switch (t.kind) {
            case TokenKind::Number: return Expr::number(t.as_number());
            case TokenKind::Str: return Expr::str(std::move(std::get<std::string>(t.payload)));
            case TokenKind::ErroLiteral: return Expr::error(t.as_error());
            case TokenKind::ColRange: return Expr::columns(std::move(std::get<ColRangeToken>(t.payload)));
            case TokenKind::Ident: {
                std::string name = std::move(std::get<std::string>(t.payload));
                if (name == "TRUE" || name == "VERDADEIRO") return Expr::boolean(true);
                if (name == "FALSE" || name == "FALSO") return Expr::boolean(false);
                if (at(TokenKind::LParen)) {
                    Nest nest(depth_);
                    if (nest.too_deep()) {
                        return fail(fmt::format("fórmula aninhada demais (mais de {} níveis)", kMaxParseDepth));
                    }
                    return call(std::move(name));
                }
                return Expr::name(std::move(name));
            }
            case TokenKind::CellRef: {
                CellRefToken start = std::move(t.as_cell_mut());
                if (!at(TokenKind::Colon)) return Expr::cell(std::move(start));
                ++cursor_;
                if (cursor_ >= tokens_.size() || tokens_[cursor_].kind != TokenKind::CellRef) {
                    return fail("esperado célula após ':' em range, achou " + debug_string(peek_copy()));
                }
                CellRefToken end = std::move(tokens_[cursor_++].as_cell_mut());
                if (!end.sheet) end.sheet = start.sheet;
                if (!end.sheet_end) end.sheet_end = start.sheet_end;
                return Expr::range(std::move(start), std::move(end));
            }
            case TokenKind::LParen: {
                Nest nest(depth_);
                if (nest.too_deep()) {
                    return fail(fmt::format("fórmula aninhada demais (mais de {} níveis)", kMaxParseDepth));
                }
                R inner = comparison();
                if (!inner) return inner;
                if (auto err = expect(TokenKind::RParen, "parêntese de agrupamento")) return std::unexpected(*err);
                return inner;
            }
            case TokenKind::LBrace: {
                Nest nest(depth_);
                if (nest.too_deep()) {
                    return fail(fmt::format("fórmula aninhada demais (mais de {} níveis)", kMaxParseDepth));
                }
                return array_literal();
            }
            default: return fail("token inesperado em primary: " + debug_string(t));
        }
    }

    std::vector<Token> tokens_;
    std::size_t cursor_ = 0;
    int depth_ = 0;
};

}  // namespace

std::expected<Expr, EvalError> parse_formula(std::vector<Token> tokens) {
    if (tokens.empty()) return std::unexpected(EvalError::syntax("expressão esperada, EOF encontrado"));
    return Parser(std::move(tokens)).run();
}

}  // namespace ondrel::sheets::formula
