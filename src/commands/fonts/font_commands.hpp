#pragma once
// resolve_font_meta and resolve_font_bytes, filled into the application area's slots.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

void register_font_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands
