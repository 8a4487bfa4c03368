#pragma once
// The calendar-server commands (listing, writing and deleting events over CalDAV), calendar
// subscriptions and the meeting mail (invitations, answers, counter-proposals). Filled into the
// mail area by register_mail_commands.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

void register_calendar_server_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands
