#pragma once
// The commands of the CSV measuring and head reading, of the job registry, of CSV files opened
// as query data and of queries, filled into the two spreadsheet areas the command table gives them.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

// sheets_csv_contar_linhas, sheets_read_csv_head, and the query commands below.
void register_sheets_consulta_data_commands(CommandSlots& slots);
// sheets_consulta_progresso, sheets_consulta_cancelar, and the release below.
void register_sheets_consulta_service_commands(CommandSlots& slots);
// sheets_csv_abrir_como_dados, sheets_consulta_executar.
void register_sheets_consulta_query_commands(CommandSlots& slots);
// sheets_csv_fechar_dados.
void register_sheets_consulta_release_command(CommandSlots& slots);

}  // namespace ondrel::app::commands
