// Handlers of the account and support.
// Each handler is filled here with slots.fill(CommandArea::Account, "<name>", body); see dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_conta_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
