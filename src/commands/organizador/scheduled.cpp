// The queue of e-mails to send later, as the user sees it: withdrawing a message that still waits.
// Only a pending row can be withdrawn; once the send loop has taken a row its outcome stands.
#include "src/commands/organizador/frame.hpp"
#include "storage/scheduled_emails.hpp"

namespace ondrel::app::commands::organizador {

namespace {

Answer mail_cancel_scheduled(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto cancelled = with_locked_db(**db, kDbLock, [&](auto& c) { return storage::cancel_scheduled_email(c, *id); });
    if (!cancelled) return std::unexpected(cancelled.error());
    return serde::Json(*cancelled);
}

}  // namespace

void register_scheduled_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_cancel_scheduled", mail_cancel_scheduled);
}

}  // namespace ondrel::app::commands::organizador
