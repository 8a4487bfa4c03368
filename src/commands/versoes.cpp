// Handlers of the version history.
// Each handler is filled here with slots.fill(CommandArea::Versions, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_versoes_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
