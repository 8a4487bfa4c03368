#pragma once
// Which sheets and Excel tables a query reads, decided from its tokens alone, so that only those
// are loaded. A table becomes an entry of its own holding just the table's cells.
#include "sheets/consulta/lexico.hpp"
#include "sheets/consulta/registros.hpp"
#include "sheets/model/workbook.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ondrel::sheets::consulta {

struct EntradaDaConsulta {
    std::string nome;  // the name of the entry's SQL view: the sheet's or the table's
    // The workbook's own sheet, or the sheet built from a table's cells (shared so that entries
    // stay cheap to move; the workbook's sheets are never copied).
    std::shared_ptr<const Sheet> aba;
    bool de_tabela = false;
};

ResultadoOuErro<std::vector<EntradaDaConsulta>> selecionar_abas_da_consulta(std::span<const Sheet> sheets,
                                                                              std::span<const TokenSql> tokens,
                                                                              std::span<const FontePreparada> fontes);

}  // namespace ondrel::sheets::consulta
