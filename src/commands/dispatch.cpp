// Handlers of the commands answered inside the dispatcher itself.
// Each handler is filled here with slots.fill(CommandArea::Dispatch, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_dispatch_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
