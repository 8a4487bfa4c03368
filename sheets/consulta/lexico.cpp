#include "sheets/consulta/lexico.hpp"

#include "sheets/detail/ascii.hpp"

#include <array>

namespace ondrel::sheets::consulta {

namespace {

bool espaco(unsigned char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool ascii_letra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digito(unsigned char c) { return c >= '0' && c <= '9'; }
bool inicio_de_palavra(unsigned char c) { return ascii_letra(c) || c == '_' || c >= 0x80; }
bool char_de_palavra(unsigned char c) { return inicio_de_palavra(c) || digito(c); }

constexpr std::array<std::string_view, 9> kOperadoresDuplos{"<=", ">=", "<>", "!=", "==", "||", "<<", ">>", "->"};

class Lexer {
public:
    explicit Lexer(std::string_view sql) : s_(sql) {}

    std::expected<std::vector<TokenSql>, std::size_t> run() {
        while (i_ < s_.size()) {
            const auto c = at(i_);
            if (espaco(c)) {
                ++i_;
            } else if (c == '-' && at(i_ + 1) == '-') {
                const std::size_t nl = s_.find('\n', i_);
                i_ = nl == std::string_view::npos ? s_.size() : nl;
            } else if (c == '/' && at(i_ + 1) == '*') {
                const std::size_t end = s_.find("*/", i_ + 2);
                i_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else if (c == '"' || c == '`' || c == '\'') {
                if (!quoted(static_cast<char>(c), c == '\'' ? TipoDeToken::texto : TipoDeToken::identificador)) {
                    return std::unexpected(i_);
                }
            } else if (c == '[') {
                const std::size_t close = s_.find(']', i_ + 1);
                if (close == std::string_view::npos) return std::unexpected(i_);
                push(TipoDeToken::identificador, std::string(s_.substr(i_ + 1, close - i_ - 1)), close + 1);
            } else if (c == '?') {
                push_span(TipoDeToken::parametro, word_end(i_ + 1));
            } else if ((c == '$' || c == ':' || c == '@') && inicio_de_palavra(at(i_ + 1))) {
                push_span(TipoDeToken::parametro, word_end(i_ + 1));
            } else if (digito(c) || (c == '.' && digito(at(i_ + 1)))) {
                push_span(TipoDeToken::numero, number_end());
            } else if (inicio_de_palavra(c)) {
                push_span(TipoDeToken::palavra, word_end(i_));
            } else {
                std::size_t len = 1;
                for (std::string_view op : kOperadoresDuplos) {
                    if (s_.substr(i_, 2) == op) len = 2;
                }
                push_span(TipoDeToken::operador, i_ + len);
            }
        }
        return std::move(out_);
    }

private:
    unsigned char at(std::size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }

    std::size_t word_end(std::size_t j) const {
        while (j < s_.size() && char_de_palavra(at(j))) ++j;
        return j;
    }

    std::size_t number_end() const {
        std::size_t j = i_;
        while (j < s_.size()) {
            const auto c = at(j);
            if ((c == 'e' || c == 'E') && (at(j + 1) == '+' || at(j + 1) == '-')) {
                j += 2;
            } else if (digito(c) || ascii_letra(c) || c == '.' || c == '_') {
                ++j;
            } else {
                break;
            }
        }
        return j;
    }

    bool quoted(char delim, TipoDeToken tipo) {
        std::string content;
        std::size_t j = i_ + 1;
        for (;;) {
            if (j >= s_.size()) return false;
            if (s_[j] == delim) {
                if (at(j + 1) == static_cast<unsigned char>(delim)) {
                    content += delim;
                    j += 2;
                    continue;
                }
                break;
            }
            content += s_[j++];
        }
        push(tipo, std::move(content), j + 1);
        return true;
    }

    void push_span(TipoDeToken tipo, std::size_t end) { push(tipo, std::string(s_.substr(i_, end - i_)), end); }

    void push(TipoDeToken tipo, std::string texto, std::size_t end) {
        out_.push_back(TokenSql{std::move(texto), i_, end, tipo});
        i_ = end;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<TokenSql> out_;
};

}  // namespace

std::expected<std::vector<TokenSql>, std::size_t> lexico_sql(std::string_view sql) { return Lexer(sql).run(); }

bool eh_palavra_chave(const TokenSql& token, std::string_view keyword) {
    return token.tipo == TipoDeToken::palavra && detail::ascii_iequals(token.texto, keyword);
}

bool eh_nome(const TokenSql& token, std::string_view word) {
    return (token.tipo == TipoDeToken::palavra || token.tipo == TipoDeToken::identificador) &&
           detail::ascii_iequals(token.texto, word);
}

std::optional<std::size_t> sql_tem_palavra(std::string_view sql, std::string_view word) {
    const auto tokens = lexico_sql(sql);
    if (!tokens) return std::nullopt;
    for (const TokenSql& t : *tokens) {
        if (eh_nome(t, word)) return t.inicio;
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets::consulta
