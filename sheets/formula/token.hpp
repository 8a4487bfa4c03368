#pragma once
// Formula tokens. Their debug rendering is part of the observable behaviour: the parser's syntax
// messages embed tokens in that notation ("esperado RParen, achou Comma").
#include "sheets/formula/reference.hpp"
#include "sheets/formula/value.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace ondrel::sheets::formula {

enum class TokenKind : std::uint8_t {
    Number, Str, Ident, ErroLiteral, ColRange, CellRef,
    Plus, Minus, Star, Slash, Caret, Percent, Ampersand, LParen, RParen, Comma, Semicolon,
    LBrace, RBrace, Colon, Eq, NotEq, Lt, Gt, Lte, Gte
};

struct Token {
    TokenKind kind = TokenKind::Plus;
    // Number: double; Str, Ident: text; ErroLiteral: ErrorValue; ColRange, CellRef: the record.
    std::variant<std::monostate, double, std::string, ErrorValue, ColRangeToken, CellRefToken> payload;

    static Token op(TokenKind k) { return Token{k, std::monostate{}}; }
    static Token number(double n) { return Token{TokenKind::Number, n}; }
    static Token str(std::string s) { return Token{TokenKind::Str, std::move(s)}; }
    static Token ident(std::string s) { return Token{TokenKind::Ident, std::move(s)}; }
    static Token error(ErrorValue e) { return Token{TokenKind::ErroLiteral, e}; }
    static Token cell(CellRefToken r) { return Token{TokenKind::CellRef, std::move(r)}; }
    static Token columns(ColRangeToken r) { return Token{TokenKind::ColRange, std::move(r)}; }

    double as_number() const { return std::get<double>(payload); }
    const std::string& as_text() const { return std::get<std::string>(payload); }
    ErrorValue as_error() const { return std::get<ErrorValue>(payload); }
    const CellRefToken& as_cell() const { return std::get<CellRefToken>(payload); }
    const ColRangeToken& as_columns() const { return std::get<ColRangeToken>(payload); }
    CellRefToken& as_cell_mut() { return std::get<CellRefToken>(payload); }

    bool operator==(const Token&) const = default;
};

std::string debug_string(const Token& token);
std::string debug_string(const std::optional<Token>& token);  // "None" or "Some(...)"
std::string debug_string(std::span<const Token> tokens);      // "[a, b]"
std::string debug_number(double n);                           // "1.0", "0.5", "1e16", "1e-5"
std::string debug_string(const CellRefToken& ref);
std::string debug_string(const ColRangeToken& ref);

}  // namespace ondrel::sheets::formula
