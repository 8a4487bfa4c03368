#pragma once
// One SQL query of the user over the workbook: a fresh in-memory SQLite database (or a prepared
// data database opened read-only), the query's outside sources attached, only the sheets and
// tables it names loaded into temporary tables, the statement checked and run under a read-only
// guard. The answer is a table of cell values or one coded error; nothing outlives the call.
#include "sheets/consulta/registros.hpp"
#include "sheets/model/workbook.hpp"

#include <string_view>

namespace ondrel::sheets::consulta {

ResultadoOuErro<ResultadoDaConsulta> run_query(const Workbook& workbook, std::string_view sql,
                                               const OpcoesDaConsulta& opcoes, const ControleDaConsulta& controle);

}  // namespace ondrel::sheets::consulta
