#pragma once
// Which row-level statements turn the edited sheets of a database-backed workbook back into the
// database: rows are matched with the baseline (the sheet as last read or written) by their
// primary key, never by position, so sorting or moving rows and columns changes nothing.
#include "sheets/sqlite_file/abertura.hpp"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::sheets::sqlite_file {

// A value bound to a statement: NULL, integer, real or text (never a blob).
using ValorSql = std::variant<std::monostate, std::int64_t, double, std::string>;
using ChaveDaLinha = std::vector<std::pair<std::string, ValorSql>>;

struct Atualizar {
    std::string tabela;
    std::vector<std::string> colunas;
    std::vector<ValorSql> valores;
    ChaveDaLinha chave;
    bool operator==(const Atualizar&) const = default;
};

// Where the key the database assigns to an inserted row goes back in the sheet.
struct AlvoDaChave {
    std::string coluna;
    std::uint64_t linha = 0;
    std::uint64_t coluna_da_aba = 0;
    bool operator==(const AlvoDaChave&) const = default;
};

struct Inserir {
    std::string tabela;
    std::string aba;
    std::vector<std::string> colunas;
    std::vector<ValorSql> valores;
    std::optional<AlvoDaChave> alvo_da_chave;
    bool operator==(const Inserir&) const = default;
};

struct Apagar {
    std::string tabela;
    ChaveDaLinha chave;
    bool operator==(const Apagar&) const = default;
};

using MudancaDeLinha = std::variant<Atualizar, Inserir, Apagar>;

// For each table column, the sheet column that holds it, from the sheet's header row.
ResultadoSqlite<std::vector<std::size_t>> mapear_colunas(const TabelaDoSqlite& tabela, const std::vector<Row>& linhas);

// The value to bind for a cell (null for a cell that does not exist) of a column.
ValorSql valor_sql_da_celula(const Cell* celula, const ColunaDoSqlite& coluna);

// The row's key (its cells in table column order) as a text equal for equal keys only: the
// storage class is part of it, so the integer 1, the real 1.0 and the text "1" differ.
std::string texto_da_chave(std::span<const Cell* const> celulas, std::span<const std::size_t> chave,
                           std::span<const ColunaDoSqlite> colunas);

// Appends one table's changes; `limite` (header included) restricts the comparison to the first
// rows of both sheets when the edited sheet holds only part of the table.
ResultadoSqlite<void> mudancas_da_tabela(const TabelaDoSqlite& tabela, const Sheet& base, const Sheet& editada,
                                         std::optional<std::uint64_t> limite, std::vector<MudancaDeLinha>& saida);

// Every writable table's changes, in table order; the first error drops them all.
ResultadoSqlite<std::vector<MudancaDeLinha>> calcular_mudancas(const OrigemSqlite& origem, std::span<const Sheet> base,
                                                               std::span<const Sheet> editadas);

}  // namespace ondrel::sheets::sqlite_file
