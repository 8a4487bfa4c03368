// mail_save_draft and mail_list_drafts: the front end supplies both time stamps of a draft; an
// overwrite keeps the row's account and creation time.
#include "src/commands/organizador/frame.hpp"
#include "storage/mail_drafts.hpp"
#include "storage/organiser_serde.hpp"

namespace ondrel::app::commands::organizador {

namespace {

Answer mail_save_draft(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto draft = call.record_arg<storage::MailDraftRow>("draft");
    if (!draft) return std::unexpected(draft.error());
    auto id = with_locked_db(**db, kLockDb, [&](storage::sqlite::Connection& c) -> storage::StorageResult<std::int64_t> {
        if (draft->id == 0) return storage::insert_mail_draft(c, *draft);
        auto updated = storage::update_mail_draft(c, *draft);
        if (!updated) return std::unexpected(updated.error());
        return draft->id;
    });
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

Answer mail_list_drafts(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto limit = call.record_arg<std::uint32_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    auto drafts = with_locked_db(**db, kLockDb, [&](auto& c) { return storage::list_mail_drafts(c, *account, *limit); });
    if (!drafts) return std::unexpected(drafts.error());
    return Output::json_text(serde::to_json(*drafts));
}

Answer mail_delete_draft(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto deleted = with_locked_db(**db, kLockDb, [&](auto& c) { return storage::delete_mail_draft(c, *id); });
    if (!deleted) return std::unexpected(deleted.error());
    return serde::Json(*deleted);
}

}  // namespace

void register_draft_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_save_draft", mail_save_draft);
    slots.fill(CommandArea::Organiser, "mail_list_drafts", mail_list_drafts);
    slots.fill(CommandArea::Organiser, "mail_delete_draft", mail_delete_draft);
}

}  // namespace ondrel::app::commands::organizador
