// The queue of e-mails to send later, as the user sees it: scheduling one (stored pending, then the
// send loop is started if need be and woken), listing the queue with each row's outcome, and
// withdrawing a message that still waits. Only a pending row can be withdrawn; once the send loop
// has taken a row its outcome stands.
#include "serde/date_time.hpp"
#include "serde/serde.hpp"
#include "src/commands/organizador/frame.hpp"
#include "src/commands/organizador/scheduler.hpp"
#include "storage/organiser_serde.hpp"
#include "storage/scheduled_emails.hpp"

namespace ondrel::app::commands::organizador {

namespace {

std::string json_list(const std::vector<std::string>& items) {
    serde::Json list = serde::Json::array();
    for (const auto& item : items) list.push_back(serde::Json(item));
    return serde::to_json_text(list);
}

// A stored address list; anything but an array of strings lists as empty.
serde::Json stored_list(const std::string& text) {
    auto items = serde::from_json_text<std::vector<std::string>>(text);
    serde::Json list = serde::Json::array();
    if (!items) return list;
    for (const auto& item : *items) list.push_back(serde::Json(item));
    return list;
}

serde::Json optional_text(const std::optional<std::string>& text) { return text ? serde::Json(*text) : serde::Json(); }

serde::Json scheduled_view(const storage::ScheduledEmailRow& row) {
    serde::Json out = serde::Json::object_as_written();
    out.push_member("id", row.id);
    out.push_member("account_email", row.account_email);
    out.push_member("to", stored_list(row.to_json));
    out.push_member("cc", stored_list(row.cc_json));
    out.push_member("bcc", stored_list(row.bcc_json));
    out.push_member("subject", row.subject);
    out.push_member("body_text", row.body_text);
    out.push_member("body_html", optional_text(row.body_html));
    out.push_member("send_at", row.send_at);
    out.push_member("created_at", row.created_at);
    out.push_member("status", row.status);
    out.push_member("last_error", optional_text(row.last_error));
    out.push_member("sent_at", optional_text(row.sent_at));
    return out;
}

Answer mail_schedule_email(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto scheduler = call.state<SchedulerHandle>("scheduler");
    if (!scheduler) return std::unexpected(scheduler.error());
    auto input = call.record_arg<storage::ScheduleEmailInput>("input");
    if (!input) return std::unexpected(input.error());
    if (input->to.empty()) return std::unexpected("lista 'to' vazia — agendamento requer ao menos 1 destinatario");
    auto send_at = serde::parse_date_time(input->send_at);
    if (!send_at) {
        return std::unexpected("send_at invalido (use ISO 8601, ex.: 2026-06-01T09:00:00Z): " +
                               send_at.error().message());
    }
    storage::ScheduledEmailRow row;
    row.account_email = input->account_email;
    row.to_json = json_list(input->to);
    row.cc_json = json_list(input->cc);
    row.bcc_json = json_list(input->bcc);
    row.subject = input->subject;
    row.body_text = input->body_text;
    row.body_html = input->body_html;
    row.send_at = stamp_rfc3339_offset(*send_at);
    row.created_at = stamp_rfc3339_offset(now_utc());
    auto id = with_locked_db(**db, kDbLock, [&](auto& c) { return storage::insert_scheduled_email(c, row); });
    if (!id) return std::unexpected(id.error());
    // The row is committed before the wake, so the woken pass sees it.
    ensure_scheduler_started(call.host());
    (*scheduler)->wake->notify();
    return serde::Json(*id);
}

Answer mail_list_scheduled(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto rows = with_locked_db(**db, kDbLock, [](auto& c) { return storage::list_scheduled_emails(c); });
    if (!rows) return std::unexpected(rows.error());
    serde::Json out = serde::Json::array();
    for (const auto& row : *rows) out.push_back(scheduled_view(row));
    return out;
}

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
    slots.fill(CommandArea::Organiser, "mail_schedule_email", mail_schedule_email);
    slots.fill(CommandArea::Organiser, "mail_list_scheduled", mail_list_scheduled);
    slots.fill(CommandArea::Organiser, "mail_cancel_scheduled", mail_cancel_scheduled);
}

}  // namespace ondrel::app::commands::organizador
