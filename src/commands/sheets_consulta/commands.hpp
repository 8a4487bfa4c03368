#pragma once
// The commands of the CSV measuring and head reading and of the job registry, filled into the
// two spreadsheet areas the command table gives them.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

// sheets_csv_contar_linhas, sheets_read_csv_head.
void register_sheets_consulta_data_commands(CommandSlots& slots);
// sheets_consulta_progresso, sheets_consulta_cancelar.
void register_sheets_consulta_service_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands
