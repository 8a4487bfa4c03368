// Handlers of the account and support.
// Each handler is filled here with slots.fill(CommandArea::Account, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"
#include "src/commands/shell/shell_commands.hpp"

namespace ondrel::app::commands {

void register_conta_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Account, "suporte_contexto", suporte_contexto);
}

}  // namespace ondrel::app::commands
