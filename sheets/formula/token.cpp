#include "sheets/formula/token.hpp"

#include "sheets/errors.hpp"

#include <charconv>
#include <cmath>

namespace ondrel::sheets::formula {
namespace {

constexpr std::string_view kKindNames[] = {
    "Number", "Str",   "Ident",   "ErroLiteral", "ColRange", "CellRef", "Plus",   "Minus",     "Star",
    "Slash",  "Caret", "Percent", "Ampersand",   "LParen",   "RParen",  "Comma",  "Semicolon", "LBrace",
    "RBrace", "Colon", "Eq",      "NotEq",       "Lt",       "Gt",      "Lte",    "Gte"};

std::string optional_text(const std::optional<std::string>& s) {
    return s ? "Some(" + quoted_text(*s) + ")" : "None";
}
std::string flag(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string debug_number(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n < 0 ? "-inf" : "inf";
    const double a = std::fabs(n);
    char buf[64];
    if (a != 0.0 && (a >= 1e16 || a < 1e-4)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
        std::string s(buf, res.ptr);
        const std::size_t e = s.find('e');
        std::string mantissa = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        const bool negative = exp[0] == '-';
        exp.erase(0, 1);  // sign
        exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
        return mantissa + "e" + (negative ? "-" : "") + exp;
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string debug_string(const CellRefToken& r) {
    return "CellRefToken { sheet: " + optional_text(r.sheet) + ", sheet_end: " + optional_text(r.sheet_end) +
           ", text: " + quoted_text(r.text) + ", col_absolute: " + flag(r.col_absolute) +
           ", row_absolute: " + flag(r.row_absolute) + " }";
}

std::string debug_string(const ColRangeToken& r) {
    return "ColRangeToken { sheet: " + optional_text(r.sheet) + ", sheet_end: " + optional_text(r.sheet_end) +
           ", col_inicio: " + quoted_text(r.col_inicio) + ", col_fim: " + quoted_text(r.col_fim) +
           ", inicio_absoluta: " + flag(r.inicio_absoluta) + ", fim_absoluta: " + flag(r.fim_absoluta) + " }";
}

std::string debug_string(const Token& t) {
    const std::string name(kKindNames[static_cast<std::size_t>(t.kind)]);
    switch (t.kind) {
        case TokenKind::Number: return name + "(" + debug_number(t.as_number()) + ")";
        case TokenKind::Str:
        case TokenKind::Ident: return name + "(" + quoted_text(t.as_text()) + ")";
        case TokenKind::ErroLiteral: return name + "(" + std::string(error_kind_name(t.as_error())) + ")";
        case TokenKind::ColRange: return name + "(" + debug_string(t.as_columns()) + ")";
        case TokenKind::CellRef: return name + "(" + debug_string(t.as_cell()) + ")";
        default: return name;
    }
}

std::string debug_string(const std::optional<Token>& t) { return t ? "Some(" + debug_string(*t) + ")" : "None"; }

std::string debug_string(std::span<const Token> tokens) {
    std::string out = "[";
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) out += ", ";
        out += debug_string(tokens[i]);
    }
    out += "]";
    return out;
}

}  // namespace ondrel::sheets::formula
