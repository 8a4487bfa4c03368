#pragma once
// The lexer every inspection of a query's SQL runs on: it knows SQLite's lexical forms well
// enough that words inside strings, quoted identifiers and comments are never taken for names.
// It does not parse and knows no keywords.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::consulta {

enum class TipoDeToken : std::uint8_t { palavra, identificador, texto, numero, operador, parametro };

struct TokenSql {
    std::string texto;  // quoted forms: the content, doubled delimiters reduced to one
    std::size_t inicio = 0;
    std::size_t fim = 0;
    TipoDeToken tipo = TipoDeToken::palavra;
    bool operator==(const TokenSql&) const = default;
};

// The tokens in text order, or the byte offset of the opening delimiter of an unterminated
// quoted identifier, string literal or bracket.
std::expected<std::vector<TokenSql>, std::size_t> lexico_sql(std::string_view sql);

// A bare word equal to the keyword, ASCII case-insensitively (a quoted identifier never is).
bool eh_palavra_chave(const TokenSql& token, std::string_view keyword);

// A word or quoted identifier whose text equals `word` (ASCII case-insensitively).
bool eh_nome(const TokenSql& token, std::string_view word);

// Start offset of the first word or quoted identifier equal to `word`; none when there is none
// or the text does not lex.
std::optional<std::size_t> sql_tem_palavra(std::string_view sql, std::string_view word);

}  // namespace ondrel::sheets::consulta
