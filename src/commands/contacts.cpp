// Handlers of the address book: contacts, contact groups and .vcf files. Each reads the state,
// then its arguments in order, calls one function of mail/contacts and shapes the answer.
#include "src/commands/contacts.hpp"

#include "mail/contacts/address_book.hpp"
#include "mail/contacts/carddav.hpp"
#include "src/commands/calendar_server.hpp"
#include "mail/contacts/contact_rows.hpp"
#include "mail/contacts/suggestions.hpp"
#include "core/text/utf8.hpp"
#include "serde/serde.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {

namespace {

namespace contacts = mail::contacts;

// mail_list_contacts and mail_list_contact_groups: live rows of one account, 0 meaning 500.
template <auto List>
Answer list_rows(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto limit = call.record_arg<std::uint32_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    auto rows = List(**db, *account, *limit);
    if (!rows) return std::unexpected(rows.error());
    return Output::json_text(serde::to_json(*rows));
}

Answer mail_save_contact(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto contact = call.record_arg<storage::ContactRow>("contact");
    if (!contact) return std::unexpected(contact.error());
    auto id = contacts::save_contact(**db, std::move(*contact));
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

Answer mail_save_contact_group(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto group = call.record_arg<storage::ContactGroupRow>("group");
    if (!group) return std::unexpected(group.error());
    auto id = contacts::save_contact_group(**db, std::move(*group));
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

template <auto Delete>
Answer delete_row(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto deleted = Delete(**db, *id, time::system_clock());
    if (!deleted) return std::unexpected(deleted.error());
    return serde::Json(*deleted);
}

Answer mail_expand_contact_group(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto name = call.record_arg<std::string>("name");
    if (!name) return std::unexpected(name.error());
    auto members = contacts::expand_contact_group(**db, *account, *name);
    if (!members) return std::unexpected(members.error());
    if (!*members) return Output::null();
    return Output::json_text(contacts::string_list_json(**members));
}

Answer mail_import_vcf(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto path = call.record_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto count = contacts::import_vcf_file(**db, *path, *account, time::system_clock());
    if (!count) return std::unexpected(count.error());
    return serde::Json(static_cast<std::uint64_t>(*count));
}

Answer mail_export_vcf(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto out_path = call.record_arg<std::string>("outPath");
    if (!out_path) return std::unexpected(out_path.error());
    auto count = contacts::export_vcf_file(**db, *account, *out_path);
    if (!count) return std::unexpected(count.error());
    return serde::Json(static_cast<std::uint64_t>(*count));
}

Answer mail_suggest_recipients(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto query = call.record_arg<std::string>("query");
    if (!query) return std::unexpected(query.error());
    std::vector<contacts::RecipientSuggestion> found;
    {
        auto connection = (*db)->lock();
        if (!connection) return std::unexpected("lock DB: " + connection.error().message());
        if (!text::trim(*account).empty()) {
            auto suggested = contacts::suggest_recipients(**connection, *account, *query);
            if (!suggested) return std::unexpected("buscar sugestoes de destinatario: " + suggested.error());
            found = std::move(*suggested);
        }
    }
    return Output::json_text(contacts::suggestions_json(found));
}

Answer mail_sync_carddav(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto url = call.record_arg<std::string>("url");
    if (!url) return std::unexpected(url.error());
    auto rows = contacts::sync_carddav(**db, *account, *url, time::system_clock(), mail::load_mail_password,
                                       dav_settings(call));
    if (!rows) return std::unexpected(rows.error());
    return Output::json_text(serde::to_json(*rows));
}

Answer mail_push_contact_to_server(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto url = call.record_arg<std::string>("url");
    if (!url) return std::unexpected(url.error());
    auto id = call.record_arg<std::int64_t>("contactId");
    if (!id) return std::unexpected(id.error());
    auto etag = contacts::push_contact_to_server(**db, *account, *url, *id, mail::load_mail_password,
                                                 dav_settings(call));
    if (!etag) return std::unexpected(etag.error());
    return serde::Json(*etag);
}

}  // namespace

void register_contact_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_list_contacts", list_rows<contacts::list_address_book>);
    slots.fill(CommandArea::Organiser, "mail_save_contact", mail_save_contact);
    slots.fill(CommandArea::Organiser, "mail_delete_contact", delete_row<contacts::delete_contact>);
    slots.fill(CommandArea::Organiser, "mail_list_contact_groups", list_rows<contacts::list_address_book_groups>);
    slots.fill(CommandArea::Organiser, "mail_save_contact_group", mail_save_contact_group);
    slots.fill(CommandArea::Organiser, "mail_delete_contact_group", delete_row<contacts::delete_contact_group>);
    slots.fill(CommandArea::Organiser, "mail_expand_contact_group", mail_expand_contact_group);
    slots.fill(CommandArea::Organiser, "mail_import_vcf", mail_import_vcf);
    slots.fill(CommandArea::Organiser, "mail_export_vcf", mail_export_vcf);
    slots.fill(CommandArea::Organiser, "mail_suggest_recipients", mail_suggest_recipients);
    slots.fill(CommandArea::Mail, "mail_sync_carddav", mail_sync_carddav);
    slots.fill(CommandArea::Mail, "mail_push_contact_to_server", mail_push_contact_to_server);
}

}  // namespace ondrel::app::commands
