// Handlers of the updates.
// Each handler is filled here with slots.fill(CommandArea::Updater, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_atualizacao_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
