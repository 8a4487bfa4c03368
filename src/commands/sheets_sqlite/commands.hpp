#pragma once
// The commands of SQLite databases opened as workbooks, filled into the two spreadsheet areas the
// command table gives them.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

// sheets_sqlite_abrir, sheets_sqlite_salvar.
void register_sheets_sqlite_data_commands(CommandSlots& slots);
// sheets_sqlite_fechar, sheets_db_forget_password.
void register_sheets_sqlite_service_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands
