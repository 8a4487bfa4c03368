// Handlers of the mail, calendar-server and contact-server commands.
// Each handler is filled here with slots.fill(CommandArea::Mail, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_mail_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
