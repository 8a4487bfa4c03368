#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_all_areas(CommandSlots& slots) {
    register_dispatch_commands(slots);
    register_app_commands(slots);
    register_sheets_services_commands(slots);
    register_sheets_data_commands(slots);
    register_docs_commands(slots);
    register_pptx_commands(slots);
    register_mail_commands(slots);
    register_organizador_commands(slots);
    register_plugins_commands(slots);
    register_versoes_commands(slots);
    register_conta_commands(slots);
    register_atualizacao_commands(slots);
}

}  // namespace ondrel::app::commands
