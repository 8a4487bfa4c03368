#include "sheets/formula/tokenizer.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/translation.hpp"

#include <unicode/uchar.h>

namespace ondrel::sheets::formula {
namespace {

struct ErrorLiteral {
    std::string_view text;
    ErrorValue kind;
};
// Longest first, tried in this order.
constexpr ErrorLiteral kErrorLiterals[] = {
    {"#DIV/0!", ErrorValue::DivZero}, {"#VALUE!", ErrorValue::Value}, {"#VALOR!", ErrorValue::Value},
    {"#SPILL!", ErrorValue::Spill},   {"#NAME?", ErrorValue::Name},   {"#NOME?", ErrorValue::Name},
    {"#NÚM!", ErrorValue::Num},       {"#CALC!", ErrorValue::Calc},   {"#REF!", ErrorValue::Ref},
    {"#NUM!", ErrorValue::Num},       {"#N/A", ErrorValue::NotAvailable}, {"#N/D", ErrorValue::NotAvailable},
};


bool ascii_iequals_prefix(std::string_view text, std::size_t pos, std::string_view literal) {
    if (text.size() - pos < literal.size()) return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (detail::ascii_upper(text[pos + i]) != detail::ascii_upper(literal[i])) return false;
    }
    return true;
}

// A non-ASCII letter (U+00AA and above with the Alphabetic property) at `pos`: its byte length.
std::size_t non_ascii_letter_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || static_cast<unsigned char>(text[pos]) < 0x80) return 0;
    std::size_t next = pos;
    const char32_t cp = detail::next_code_point(text, next);
    if (cp >= 0xAA && cp != 0xFFFD && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC)) {
        return next - pos;
    }
    return 0;
}

bool is_external_delimiter(char c) {
    switch (c) {
        case ' ': case '(': case ')': case '+': case '-': case '*': case '/': case '^': case '&':
        case '=': case '<': case '>': case ',': case ';': case ':': case '\'': case '"': case '!':
        case '{': case '}': case '[': case ']': case '#': case '%': case '\t': case '\r': case '\n':
            return true;
        default:
            return false;
    }
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : t_(text) {}

    std::expected<std::vector<Token>, EvalError> run() {
        tokens_.reserve(t_.size() / 3 + 2);
        while (pos_ < t_.size()) {
            const char c = t_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
                continue;
            }
            start_ = pos_;
            if (!step(c)) return std::unexpected(std::move(error_));
        }
        return std::move(tokens_);
    }

private:
    bool fail(std::string message) {
        error_ = EvalError::invalid_token(std::move(message), start_);
        return false;
    }

    void push(Token token) { tokens_.push_back(std::move(token)); }

    bool step(char c) {
        if (operator_token(c)) return true;
        if (c == '"') return string_literal();
        if (detail::is_ascii_digit(c) || c == '.') return number();
        if (c == '$') return reference_result(parse_dollar_reference(t_.substr(pos_)), std::nullopt, std::nullopt, pos_);
        if (c == '\'') return quoted_sheet();
        if ((c == 'R' || c == 'r') && pos_ + 1 < t_.size()) {
            if (auto r1c1 = parse_r1c1_reference(t_.substr(pos_))) {
                push(Token::cell(std::get<CellRefToken>(r1c1->token)));
                pos_ += r1c1->length;
                return true;
            }
        }
        if (c == '[') return external_prefix();
        if (detail::is_ascii_letter(c) || c == '_' || non_ascii_letter_at(t_, pos_) > 0) return name_or_reference();
        if (c == '#' && error_literal()) return true;
        std::size_t next = pos_;
        detail::next_code_point(t_, next);
        return fail("caractere inesperado: " + std::string(t_.substr(pos_, next - pos_)));
    }

    bool operator_token(char c) {
        TokenKind kind;
        std::size_t len = 1;
        switch (c) {
            case '+': kind = TokenKind::Plus; break;
            case '-': kind = TokenKind::Minus; break;
            case '*': kind = TokenKind::Star; break;
            case '/': kind = TokenKind::Slash; break;
            case '^': kind = TokenKind::Caret; break;
            case '%': kind = TokenKind::Percent; break;
            case '&': kind = TokenKind::Ampersand; break;
            case '(': kind = TokenKind::LParen; break;
            case ')': kind = TokenKind::RParen; break;
            case ',': kind = TokenKind::Comma; break;
            case ';': kind = TokenKind::Semicolon; break;
            case '{': kind = TokenKind::LBrace; break;
            case '}': kind = TokenKind::RBrace; break;
            case ':': kind = TokenKind::Colon; break;
            case '=': kind = TokenKind::Eq; break;
            case '<':
                kind = TokenKind::Lt;
                if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '=') {
                    kind = TokenKind::Lte;
                    len = 2;
                } else if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '>') {
                    kind = TokenKind::NotEq;
                    len = 2;
                }
                break;
            case '>':
                kind = TokenKind::Gt;
                if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '=') {
                    kind = TokenKind::Gte;
                    len = 2;
                }
                break;
            default: return false;
        }
        push(Token::op(kind));
        pos_ += len;
        return true;
    }

    bool string_literal() {
        std::string value;
        std::size_t i = pos_ + 1;
        while (true) {
            const std::size_t close = t_.find('"', i);
            if (close == std::string_view::npos) return fail("string sem aspas de fechamento");
            value.append(t_.substr(i, close - i));
            if (close + 1 < t_.size() && t_[close + 1] == '"') {
                value.push_back('"');
                i = close + 2;
                continue;
            }
            pos_ = close + 1;
            break;
        }
        push(Token::str(std::move(value)));
        return true;
    }

    bool number() {
        std::size_t i = pos_;
        const bool leading_point = t_[i] == '.';
        while (i < t_.size() && detail::is_ascii_digit(t_[i])) ++i;
        if (i < t_.size() && t_[i] == '.') {
            ++i;
            const std::size_t frac_start = i;
            while (i < t_.size() && detail::is_ascii_digit(t_[i])) ++i;
            if (leading_point && i == frac_start) return fail("número malformado");
            if (i < t_.size() && t_[i] == '.') return fail("número com múltiplos pontos decimais");
        }
        if (i < t_.size() && (t_[i] == 'e' || t_[i] == 'E')) {
            ++i;
            if (i < t_.size() && (t_[i] == '+' || t_[i] == '-')) ++i;
            const std::size_t exp_start = i;
            while (i < t_.size() && detail::is_ascii_digit(t_[i])) ++i;
            if (i == exp_start) return fail("expoente sem dígitos após 'e'/'E'");
            if (i < t_.size() && (t_[i] == 'e' || t_[i] == 'E')) return fail("expoente duplicado em literal numérico");
        }
        const std::string_view literal = t_.substr(pos_, i - pos_);
        const auto value = parse_plain_number(literal);
        if (!value) return fail("parse f64: invalid float literal");
        push(Token::number(limit_to_15_digits(*value)));
        pos_ = i;
        return true;
    }

    // Takes the answer of a reference reader that started at `at`, gives it the sheet parts, and
    // makes the token run from the token's start through the reference.
    bool reference_result(RefRead read, std::optional<std::string> sheet, std::optional<std::string> sheet_end,
                          std::size_t at) {
        if (!read.ref) return fail(std::string(read.failure));
        if (auto* cell = std::get_if<CellRefToken>(&read.ref->token)) {
            cell->sheet = std::move(sheet);
            cell->sheet_end = std::move(sheet_end);
            push(Token::cell(std::move(*cell)));
        } else {
            auto& cols = std::get<ColRangeToken>(read.ref->token);
            cols.sheet = std::move(sheet);
            cols.sheet_end = std::move(sheet_end);
            push(Token::columns(std::move(cols)));
        }
        pos_ = at + read.ref->length;
        return true;
    }

    bool after_bang(std::size_t bang, std::optional<std::string> sheet, std::optional<std::string> sheet_end) {
        return reference_result(parse_reference_after_bang(t_.substr(bang + 1)), std::move(sheet),
                                std::move(sheet_end), bang + 1);
    }

    bool quoted_sheet() {
        std::string name;
        std::size_t i = pos_ + 1;
        while (true) {
            const std::size_t close = t_.find('\'', i);
            if (close == std::string_view::npos) return fail("sheet entre aspas sem fechamento");
            name.append(t_.substr(i, close - i));
            if (close + 1 < t_.size() && t_[close + 1] == '\'') {
                if (close + 2 >= t_.size()) return fail("sheet entre aspas sem fechamento");
                name.push_back('\'');
                i = close + 2;
                continue;
            }
            if (close + 1 >= t_.size() || t_[close + 1] != '!') return fail("sheet entre aspas sem `!` após fechamento");
            return after_bang(close + 1, std::move(name), std::nullopt);
        }
    }

    bool external_prefix() {
        std::size_t i = pos_ + 1;
        while (i < t_.size() && detail::is_ascii_digit(t_[i])) ++i;
        if (i == pos_ + 1 || i >= t_.size() || t_[i] != ']') return fail("caractere inesperado: [");
        std::size_t j = i + 1;
        while (j < t_.size() && !is_external_delimiter(t_[j])) ++j;
        if (j >= t_.size() || t_[j] != '!' || j == i + 1) return fail("caractere inesperado: [");
        return after_bang(j, std::string(t_.substr(pos_, j - pos_)), std::nullopt);
    }

    bool error_literal() {
        for (const auto& lit : kErrorLiterals) {
            if (ascii_iequals_prefix(t_, pos_, lit.text)) {
                push(Token::error(lit.kind));
                pos_ += lit.text.size();
                return true;
            }
        }
        return false;
    }

    // End of a name that starts at `pos_` and whose leading letter run ends at `letters_end`.
    std::size_t name_end(std::size_t letters_end) const {
        std::size_t j = letters_end;
        while (j < t_.size()) {
            const char c = t_[j];
            if (detail::is_ascii_letter(c) || detail::is_ascii_digit(c) || c == '.' || c == '_') {
                ++j;
                continue;
            }
            const std::size_t n = non_ascii_letter_at(t_, j);
            if (n == 0) break;
            j += n;
        }
        while (j > letters_end && t_[j - 1] == '.') --j;
        return j;
    }

    bool sheet_qualified(std::size_t name_end_pos) {
        if (name_end_pos < t_.size() && t_[name_end_pos] == '!') {
            return after_bang(name_end_pos, std::string(t_.substr(pos_, name_end_pos - pos_)), std::nullopt);
        }
        if (auto range = parse_sheet_range_end(t_, name_end_pos)) {
            return after_bang(range->after_bang - 1, std::string(t_.substr(pos_, name_end_pos - pos_)),
                              std::move(range->sheet_end));
        }
        return false;
    }

    bool name(std::size_t letters_end) {
        const std::size_t end = name_end(letters_end);
        if (end < t_.size() && (t_[end] == '!' || t_[end] == ':')) {
            if (end < t_.size() && t_[end] == '!') return sheet_qualified(end);
            if (parse_sheet_range_end(t_, end)) return sheet_qualified(end);
        }
        push(Token::ident(detail::upper_full(t_.substr(pos_, end - pos_))));
        pos_ = end;
        return true;
    }

    bool cell_ref(std::size_t letters_end, bool dollar, std::size_t digits_begin, std::size_t digits_end) {
        CellRefToken tok;
        for (char c : t_.substr(pos_, letters_end - pos_)) tok.text.push_back(detail::ascii_upper(c));
        tok.text.append(t_.substr(digits_begin, digits_end - digits_begin));
        tok.row_absolute = dollar;
        push(Token::cell(std::move(tok)));
        pos_ = digits_end;
        return true;
    }

    bool name_or_reference() {
        if (auto whole = parse_whole_column(t_.substr(pos_))) {
            push(Token::columns(std::get<ColRangeToken>(whole->token)));
            pos_ += whole->length;
            return true;
        }
        std::size_t i = pos_;
        bool all_ascii = true;
        while (i < t_.size()) {
            if (detail::is_ascii_letter(t_[i])) {
                ++i;
                continue;
            }
            const std::size_t n = non_ascii_letter_at(t_, i);
            if (n == 0) break;
            all_ascii = false;
            i += n;
        }
        const std::size_t letters_end = i;
        bool dollar = false;
        if (i < t_.size() && t_[i] == '$') {
            dollar = true;
            ++i;
        }
        const std::size_t digits_begin = i;
        while (i < t_.size() && detail::is_ascii_digit(t_[i])) ++i;
        const std::size_t digits_end = i;
        if (digits_end == digits_begin || letters_end == pos_) return name(letters_end);
        if (digits_end == t_.size()) {
            return all_ascii ? cell_ref(letters_end, dollar, digits_begin, digits_end) : name(letters_end);
        }
        const char next = t_[digits_end];
        if (next == '!') {
            return after_bang(digits_end, std::string(t_.substr(pos_, digits_end - pos_)), std::nullopt);
        }
        if (next == ':') {
            if (auto range = parse_sheet_range_end(t_, digits_end)) {
                return after_bang(range->after_bang - 1, std::string(t_.substr(pos_, digits_end - pos_)),
                                  std::move(range->sheet_end));
            }
        }
        if (detail::is_ascii_letter(next) || next == '(') {
            return (all_ascii && dollar) ? cell_ref(letters_end, dollar, digits_begin, digits_end) : name(letters_end);
        }
        return all_ascii ? cell_ref(letters_end, dollar, digits_begin, digits_end) : name(letters_end);
    }

    std::string_view t_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::vector<Token> tokens_;
    EvalError error_;
};

}  // namespace

std::expected<std::vector<Token>, EvalError> tokenize(std::string_view text, bool argument_commas) {
    const EditedText converted = decimal_commas_to_points(text, argument_commas);
    return Tokenizer(converted.view()).run();
}

std::expected<std::vector<Token>, EvalError> tokenize_formula(std::string_view text, bool argument_commas) {
    // Characters never outnumber bytes: only a long text needs counting.
    if (text.size() > kMaxFormulaChars && text::count_code_points(text) > kMaxFormulaChars) {
        return std::unexpected(EvalError::syntax("fórmula longa demais (mais de 8.192 caracteres)"));
    }
    return tokenize(text, argument_commas);
}

std::optional<ErrorValue> error_literal_from_text(std::string_view text) {
    const std::string upper = detail::ascii_upper_copy(text);
    for (const auto& lit : kErrorLiterals) {
        if (upper == lit.text) return lit.kind;
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets::formula
