#pragma once
// Refuses a grouped or aggregate SELECT that selects a column neither grouped nor aggregated
// (SQLite would answer an arbitrary row's value for it) and proposes the GROUP BY clause that
// fixes it. Works on tokens alone: clauses are found by their keywords at one parenthesis depth.
#include "sheets/consulta/lexico.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::consulta {

struct AchadoDeGroupBy {
    std::string coluna;  // as written, qualifier included; "*" for a star
    std::size_t inicio = 0;
    std::size_t fim = 0;
    std::optional<std::string> sugestao;           // the whole statement with the clause put right
    std::optional<std::string> clausula_sugerida;  // "GROUP BY …"
    bool operator==(const AchadoDeGroupBy&) const = default;
};

// The first finding over every SELECT of the text (sub-queries included), or none.
std::optional<AchadoDeGroupBy> verificar_group_by(std::string_view sql, std::span<const TokenSql> tokens);

}  // namespace ondrel::sheets::consulta
