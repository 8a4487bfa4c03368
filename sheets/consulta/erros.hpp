#pragma once
// Turns an SQLite failure into the coded query error the user sees, with the name it concerns
// and its place in the SQL text. SQLite's English message survives only as `mensagem` of
// "sintaxe" and "interno".
#include "sheets/consulta/registros.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ondrel::sheets::consulta {

struct FalhaSqlite {
    int codigo = 0;        // SQLite's (extended) result code
    std::string mensagem;  // SQLite's message, or the text of the code
    std::optional<std::size_t> deslocamento;  // byte offset SQLite reported in the SQL text
};

// 1-based line and column (in characters) of a byte offset; a carriage return is an ordinary
// character.
std::pair<std::uint64_t, std::uint64_t> linha_e_coluna(std::string_view text, std::size_t offset);

PosicaoDoErro posicao_em(std::string_view sql, std::size_t inicio, std::size_t fim);

// Where a name SQLite complained about is: the known offset, else its first occurrence as a word
// or quoted identifier; none when neither exists.
std::optional<PosicaoDoErro> posicao_do_nome(std::string_view sql, std::optional<std::size_t> deslocamento,
                                             std::string_view nome);

// `acao_negada` is the action the guard refused while this statement was prepared or run.
ErroDaConsulta traduzir_erro_sqlite(std::string_view sql, const FalhaSqlite& falha,
                                    const std::optional<std::string>& acao_negada);

}  // namespace ondrel::sheets::consulta
