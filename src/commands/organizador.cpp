// Handlers of the organiser: contacts, groups, calendar files, tasks, drafts, templates, quick
// parts, categories, search folders, scheduled mail.
// Each handler is filled here with slots.fill(CommandArea::Organiser, "<name>", body); see
// dispatcher.hpp.
#include "mail/read_receipts.hpp"
#include "src/commands/areas.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {

namespace {

Answer mail_list_pending_mdns(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto listed = mail::pending_read_receipts_json(**db);
    if (!listed) return std::unexpected(listed.error());
    return Output::json_text(std::move(*listed));
}

Answer mail_mark_mdn_declined(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.arg<std::string>("account");
    if (!account) return std::unexpected(account.error());
    auto folder = call.arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto uid = call.arg<std::uint32_t>("uid");
    if (!uid) return std::unexpected(uid.error());
    auto declined = mail::decline_read_receipt(**db, *account, *folder, *uid);
    if (!declined) return std::unexpected(declined.error());
    return Output::null();
}

}  // namespace

void register_organizador_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_list_pending_mdns", mail_list_pending_mdns);
    slots.fill(CommandArea::Organiser, "mail_mark_mdn_declined", mail_mark_mdn_declined);
}

}  // namespace ondrel::app::commands
