// Handlers of the plug-ins, macros, scripts, extensions and the Python runtime.
// Each handler is filled here with slots.fill(CommandArea::Plugins, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_plugins_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
