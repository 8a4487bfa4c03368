#pragma once
// The calendar-server commands (listing, writing and deleting events over CalDAV), calendar
// subscriptions and the meeting mail (invitations, answers, counter-proposals). Filled into the
// mail area by register_mail_commands.
#include "mail/dav/dav_request.hpp"
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

void register_calendar_server_commands(CommandSlots& slots);

// The DAV limits, with the CA file the host registered (tests) besides the system's roots.
mail::dav::DavSettings dav_settings(const CommandCall& call);

}  // namespace ondrel::app::commands
