// Handlers of the organiser: contacts, groups, calendar files, tasks, drafts, templates, quick
// parts, categories, search folders, scheduled mail.
// Each handler is filled here with slots.fill(CommandArea::Organiser, "<name>", body); see
// dispatcher.hpp.
#include <vector>

#include "mail/calendar/calendar_files.hpp"
#include "mail/calendar/free_busy.hpp"
#include "mail/credentials.hpp"
#include "mail/read_receipts.hpp"
#include "mail/vacation.hpp"
#include "platform/notify.hpp"
#include "serde/serde.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/contacts.hpp"
#include "src/commands/organizador/frame.hpp"
#include "src/commands/organizador/search_folders.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {

namespace {

using mail::calendar::AttendeeEvents;
using mail::calendar::CalendarEvent;

Answer calendar_import_ics(CommandCall& call) {
    auto path = call.record_arg<std::string>("filePath");
    if (!path) return std::unexpected(path.error());
    auto events = mail::calendar::import_ics_file(*path);
    if (!events) return std::unexpected(events.error());
    return Output::json_text("{\"imported\":" + std::to_string(events->size()) +
                             ",\"events\":" + serde::to_json(*events) + "}");
}

Answer calendar_export_ics(CommandCall& call) {
    auto path = call.record_arg<std::string>("filePath");
    if (!path) return std::unexpected(path.error());
    auto events = call.record_arg<std::vector<CalendarEvent>>("events");
    if (!events) return std::unexpected(events.error());
    auto written = mail::calendar::export_ics_file(*path, *events);
    if (!written) return std::unexpected(written.error());
    return Output::json_text(std::to_string(*written));
}

Answer mail_get_free_busy(CommandCall& call) {
    auto attendees = call.record_arg<std::vector<AttendeeEvents>>("attendees");
    if (!attendees) return std::unexpected(attendees.error());
    auto range_start = call.record_arg<std::string>("rangeStart");
    if (!range_start) return std::unexpected(range_start.error());
    auto range_end = call.record_arg<std::string>("rangeEnd");
    if (!range_end) return std::unexpected(range_end.error());
    auto slot_minutes = call.optional_record_arg<std::int64_t>("slotMinutes");
    if (!slot_minutes) return std::unexpected(slot_minutes.error());
    auto answer = mail::calendar::free_busy_answer(*attendees, *range_start, *range_end, *slot_minutes);
    if (!answer) return std::unexpected(answer.error());
    return Output::json_text(std::move(*answer));
}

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
    auto account = call.record_arg<std::string>("account");
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto uid = call.record_arg<std::uint32_t>("uid");
    if (!uid) return std::unexpected(uid.error());
    auto declined = mail::decline_read_receipt(**db, *account, *folder, *uid);
    if (!declined) return std::unexpected(declined.error());
    return Output::null();
}

Answer mail_vacation_clear_log(CommandCall& call) {
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto cleared = mail::clear_vacation_log(**db, *account);
    if (!cleared) return std::unexpected(cleared.error());
    return Output::json_text(std::to_string(*cleared));
}

// Forgets the account's stored mail password; a password that was never stored counts as gone.
Answer mail_delete_password(CommandCall& call) {
    auto email = call.record_arg<std::string>("email");
    if (!email) return std::unexpected(email.error());
    auto deleted = mail::delete_mail_password(*email);
    if (!deleted) return std::unexpected(deleted.error().message());
    return Output::null();
}

// Hands title and body to the desktop unchanged and answers at once; two calls are two
// notifications.
Answer desktop_notify(CommandCall& call) {
    auto title = call.record_arg<std::string>("title");
    if (!title) return std::unexpected(title.error());
    auto body = call.record_arg<std::string>("body");
    if (!body) return std::unexpected(body.error());
    auto shown = platform::show_desktop_notification(*title, *body);
    if (!shown) return std::unexpected(shown.error());
    return Output::null();
}

}  // namespace

void register_organizador_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "calendar_import_ics", calendar_import_ics);
    slots.fill(CommandArea::Organiser, "calendar_export_ics", calendar_export_ics);
    slots.fill(CommandArea::Organiser, "mail_get_free_busy", mail_get_free_busy);
    slots.fill(CommandArea::Organiser, "mail_list_pending_mdns", mail_list_pending_mdns);
    slots.fill(CommandArea::Organiser, "mail_mark_mdn_declined", mail_mark_mdn_declined);
    slots.fill(CommandArea::Organiser, "mail_vacation_clear_log", mail_vacation_clear_log);
    slots.fill(CommandArea::Organiser, "mail_delete_password", mail_delete_password);
    slots.fill(CommandArea::Organiser, "desktop_notify", desktop_notify);
    register_contact_commands(slots);
    organizador::register_task_commands(slots);
    organizador::register_draft_commands(slots);
    organizador::register_template_commands(slots);
    organizador::register_category_commands(slots);
    organizador::register_provider_commands(slots);
    organizador::register_scheduled_commands(slots);
    organizador::register_invite_commands(slots);
    organizador::register_search_folder_commands(slots);
}

}  // namespace ondrel::app::commands
