#pragma once
// A large table is edited in the client a window at a time, so its save arrives as row
// differences: the rows changed or added and the rows removed (a changed row is listed in both,
// removed with its old content). Merging them into the baseline gives a complete edited sheet
// for the ordinary comparison, plus what is needed to place assigned keys back at the client's
// own row and column.
#include "sheets/sqlite_file/salvamento.hpp"

#include <optional>
#include <vector>

namespace ondrel::sheets::sqlite_file {

struct LinhaAlterada {
    std::uint64_t indice = 0;  // the row's index in the client's sheet, 0 being the header row
    std::vector<Cell> linha;   // in the client's column order
    bool operator==(const LinhaAlterada&) const = default;
};

struct DiferencaDaAba {
    std::string aba;
    std::vector<LinhaAlterada> alteradas;
    std::vector<std::vector<Cell>> removidas;
    std::optional<std::vector<Cell>> cabecalho_das_removidas;
    bool operator==(const DiferencaDaAba&) const = default;
};

// Their JSON form, as the client sends them: the fields under their own names (serde.cpp).
const serde::Codec& serde_codec(const LinhaAlterada*);
const serde::Codec& serde_codec(const DiferencaDaAba*);

struct AbaMesclada {
    Sheet aba;                                         // marked as fully loaded
    std::vector<std::optional<std::uint64_t>> origens; // per row: the client's index, or none for a baseline row
    std::vector<std::size_t> mapa;                     // per table column, the client's column
};

ResultadoSqlite<AbaMesclada> aplicar_diferencas(const TabelaDoSqlite& tabela, const Sheet& base,
                                                const std::vector<LinhaAlterada>& alteradas,
                                                const std::vector<std::vector<Cell>>& removidas,
                                                const std::optional<std::vector<Cell>>& cabecalho_das_removidas);

// The refusal of a difference that would delete more rows than it changes while the client
// still holds only part of the sheet: most likely rows not yet loaded, not rows the user removed.
SqliteSaveError recusa_de_aba_carregando(std::string_view aba, std::size_t removidas, std::size_t alteradas);

struct SalvamentoComDiferencas {
    ResumoDoSalvamento resumo;     // assigned keys at the client's rows and columns
    std::vector<Sheet> gravadas;   // the sheets as written, assigned keys filled in
};

// The save of a client that sends row differences: each edited sheet with a table, a baseline
// and a difference of its name is rebuilt by aplicar_diferencas (refused while the sheet is
// partly loaded and the difference removes more rows than it changes); a sheet with a table and
// a baseline but no difference is its baseline, unchanged; any other sheet is saved as sent. The
// assigned keys of rebuilt sheets come back at the client's row and column.
ResultadoSqlite<SalvamentoComDiferencas> salvar_sqlite_com_diferencas(const OrigemSqlite& origem,
                                                                      std::span<const Sheet> base,
                                                                      std::vector<Sheet> editadas,
                                                                      std::span<const DiferencaDaAba> diferencas);

}  // namespace ondrel::sheets::sqlite_file
