// Reusable text of the composer: e-mail templates (per account or global) and quick parts (shared).
#include "core/text/utf8.hpp"
#include "src/commands/organizador/frame.hpp"
#include "storage/email_templates.hpp"
#include "storage/organiser_serde.hpp"
#include "storage/quick_parts.hpp"

namespace ondrel::app::commands::organizador {

namespace {

Answer mail_templates_list(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.optional_record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto rows = with_locked_db(**db, kDbLock, [&](auto& c) { return storage::list_email_templates(c, *account); });
    if (!rows) return std::unexpected(rows.error());
    return Output::json_text(serde::to_json(*rows));
}

Answer mail_templates_save(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto input = call.record_arg<storage::EmailTemplateInput>("template");
    if (!input) return std::unexpected(input.error());
    const std::string_view name = text::trim(input->name);
    if (name.empty()) return std::unexpected("nome do template nao pode ser vazio");
    const storage::EmailTemplateRow row{.id = input->id,
                                        .account_email = input->account_email,
                                        .name = std::string(name),
                                        .subject = input->subject,
                                        .body_html = input->body_html,
                                        .body_plain = input->body_plain,
                                        .updated_at = stamp_rfc3339_offset(now_utc())};
    auto id = with_locked_db(**db, kDbLock, [&](auto& c) { return storage::save_email_template(c, row); });
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

Answer mail_quickparts_list(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto rows = with_locked_db(**db, kDbLock, [](auto& c) { return storage::list_quick_parts(c); });
    if (!rows) return std::unexpected(rows.error());
    return Output::json_text(serde::to_json(*rows));
}

Answer mail_quickparts_save(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto input = call.record_arg<storage::QuickPartInput>("qp");
    if (!input) return std::unexpected(input.error());
    const std::string_view name = text::trim(input->name);
    if (name.empty()) return std::unexpected("nome do quick part nao pode ser vazio");
    const storage::QuickPartRow row{.id = input->id,
                                    .name = std::string(name),
                                    .snippet_text = input->snippet_text,
                                    .updated_at = stamp_rfc3339_offset(now_utc())};
    auto id = with_locked_db(**db, kDbLock, [&](auto& c) { return storage::save_quick_part(c, row); });
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

// Both deletes answer whether a row went.
template <auto Delete>
Answer delete_by_id(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto deleted = with_locked_db(**db, kDbLock, [&](auto& c) { return Delete(c, *id); });
    if (!deleted) return std::unexpected(deleted.error());
    return serde::Json(*deleted);
}

}  // namespace

void register_template_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_templates_list", mail_templates_list);
    slots.fill(CommandArea::Organiser, "mail_templates_save", mail_templates_save);
    slots.fill(CommandArea::Organiser, "mail_templates_delete", delete_by_id<&storage::delete_email_template>);
    slots.fill(CommandArea::Organiser, "mail_quickparts_list", mail_quickparts_list);
    slots.fill(CommandArea::Organiser, "mail_quickparts_save", mail_quickparts_save);
    slots.fill(CommandArea::Organiser, "mail_quickparts_delete", delete_by_id<&storage::delete_quick_part>);
}

}  // namespace ondrel::app::commands::organizador
