#pragma once
// The address-book commands of the organiser area (contacts.cpp), filled from organizador.cpp.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

void register_contact_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands
