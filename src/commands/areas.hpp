#pragma once
// One registration function per command area. Each is defined in that area's own file
// (src/commands/<file>.cpp, named beside it) and fills only that area's slots; the dispatcher
// calls them all once at start-up. See dispatcher.hpp for how to fill a slot.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

void register_dispatch_commands(CommandSlots& slots);  // dispatch.cpp: commands answered inside the dispatcher itself
void register_app_commands(CommandSlots& slots);  // app.cpp: application commands
void register_sheets_services_commands(CommandSlots& slots);  // sheets_services.cpp: spreadsheet workbook services and analysis
void register_sheets_data_commands(CommandSlots& slots);  // sheets_data.cpp: spreadsheet open, save and data
void register_docs_commands(CommandSlots& slots);  // docs.cpp: word processor
void register_pptx_commands(CommandSlots& slots);  // pptx.cpp: presentations
void register_mail_commands(CommandSlots& slots);  // mail.cpp: mail, calendar-server and contact-server commands
void register_organizador_commands(CommandSlots& slots);  // organizador.cpp: organiser
void register_plugins_commands(CommandSlots& slots);  // plugins.cpp: plug-ins, macros, scripts, extensions and the Python runtime
void register_versoes_commands(CommandSlots& slots);  // versoes.cpp: version history
void register_conta_commands(CommandSlots& slots);  // conta.cpp: account and support
void register_atualizacao_commands(CommandSlots& slots);  // atualizacao.cpp: updates

// All of the above, in area order.
void register_all_areas(CommandSlots& slots);

}  // namespace ondrel::app::commands
