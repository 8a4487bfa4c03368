// Handlers of the calendar-server, subscription and meeting-mail commands. Each reads its
// arguments in order, asks the credential store before anything touches the network, calls one
// function of mail/ and shapes the answer.
#include "src/commands/calendar_server.hpp"

#include <vector>

#include "mail/calendar/caldav.hpp"
#include "mail/calendar/calendar_writer.hpp"
#include "mail/calendar/subscription.hpp"
#include "mail/imap/connection.hpp"
#include "mail/invitation_mail.hpp"
#include "serde/date_time.hpp"
#include "serde/serde.hpp"

namespace ondrel::app::commands {

namespace {

using mail::calendar::CalendarEvent;

// The host may register a CA of its own (tests); otherwise the system's roots.
std::string extra_ca_file(const CommandCall& call) {
    if (const auto* settings = call.host().state().try_get<mail::ConnectSettings>()) return settings->ca_file;
    return {};
}

}  // namespace

mail::dav::DavSettings dav_settings(const CommandCall& call) {
    mail::dav::DavSettings settings;
    settings.ca_file = extra_ca_file(call);
    return settings;
}

namespace {

mail::InvitationSending invitation_sending(const CommandCall& call) {
    mail::InvitationSending sending;
    sending.smtp.ca_file = extra_ca_file(call);
    return sending;
}

std::expected<std::optional<time::UtcTime>, std::string> range_bound(const CommandCall& call, std::string_view key,
                                                                    std::string_view label) {
    auto text = call.optional_record_arg<std::string>(key);
    if (!text) return std::unexpected(text.error());
    if (!*text) return std::optional<time::UtcTime>();
    auto instant = serde::parse_date_time(**text);
    if (!instant) return std::unexpected(std::string(label) + " inválido: " + instant.error().message());
    return std::optional<time::UtcTime>(*instant);
}

Answer calendar_list_events(CommandCall& call) {
    auto url = call.record_arg<std::string>("url");
    if (!url) return std::unexpected(url.error());
    auto user = call.record_arg<std::string>("user");
    if (!user) return std::unexpected(user.error());
    // Both bounds are read as arguments first; their text is judged only after the password.
    auto start_text = call.optional_record_arg<std::string>("rangeStart");
    if (!start_text) return std::unexpected(start_text.error());
    auto end_text = call.optional_record_arg<std::string>("rangeEnd");
    if (!end_text) return std::unexpected(end_text.error());
    auto password = mail::calendar::caldav_password(*user, "listar eventos");
    if (!password) return std::unexpected(password.error());
    auto start = range_bound(call, "rangeStart", "range_start");
    if (!start) return std::unexpected(start.error());
    auto end = range_bound(call, "rangeEnd", "range_end");
    if (!end) return std::unexpected(end.error());
    auto events = mail::calendar::list_caldav_events(*url, *user, *password, *start, *end, dav_settings(call));
    if (!events) return std::unexpected(events.error().message());
    return Output::json_text(serde::to_json(*events));
}

Answer put_events(CommandCall& call, std::span<const CalendarEvent> events, const std::optional<std::string>& etag,
                  const std::string& collection, const std::string& user, std::string_view action) {
    auto password = mail::calendar::caldav_password(user, action);
    if (!password) return std::unexpected(password.error());
    auto stored = mail::calendar::put_caldav_resource(collection, user, *password, events, etag, dav_settings(call));
    if (!stored) return std::unexpected(stored.error().message());
    return Output::json_text(serde::to_json(*stored));
}

// mail_create_caldav_event and mail_update_caldav_event: one event; only the update sends an ETag.
Answer put_one_event(CommandCall& call, bool with_etag, std::string_view action) {
    auto collection = call.record_arg<std::string>("calendarUri");
    if (!collection) return std::unexpected(collection.error());
    auto user = call.record_arg<std::string>("user");
    if (!user) return std::unexpected(user.error());
    auto event = call.record_arg<CalendarEvent>("event");
    if (!event) return std::unexpected(event.error());
    std::optional<std::string> etag;
    if (with_etag) {
        auto given = call.optional_record_arg<std::string>("etag");
        if (!given) return std::unexpected(given.error());
        etag = std::move(*given);
    }
    return put_events(call, std::span(&*event, 1), etag, *collection, *user, action);
}

Answer mail_put_caldav_resource(CommandCall& call) {
    auto collection = call.record_arg<std::string>("calendarUri");
    if (!collection) return std::unexpected(collection.error());
    auto user = call.record_arg<std::string>("user");
    if (!user) return std::unexpected(user.error());
    auto events = call.record_arg<std::vector<CalendarEvent>>("events");
    if (!events) return std::unexpected(events.error());
    auto etag = call.optional_record_arg<std::string>("etag");
    if (!etag) return std::unexpected(etag.error());
    return put_events(call, *events, *etag, *collection, *user, "criar eventos");
}

Answer mail_delete_caldav_event(CommandCall& call) {
    auto collection = call.record_arg<std::string>("calendarUri");
    if (!collection) return std::unexpected(collection.error());
    auto user = call.record_arg<std::string>("user");
    if (!user) return std::unexpected(user.error());
    auto uid = call.record_arg<std::string>("uid");
    if (!uid) return std::unexpected(uid.error());
    auto etag = call.optional_record_arg<std::string>("etag");
    if (!etag) return std::unexpected(etag.error());
    auto password = mail::calendar::caldav_password(*user, "deletar eventos");
    if (!password) return std::unexpected(password.error());
    auto deleted =
        mail::calendar::delete_caldav_resource(*collection, *user, *password, *uid, *etag, dav_settings(call));
    if (!deleted) return std::unexpected(deleted.error().message());
    return Output::null();
}

Answer calendar_subscribe_url(CommandCall& call) {
    auto url = call.record_arg<std::string>("url");
    if (!url) return std::unexpected(url.error());
    mail::calendar::SubscriptionSettings settings;
    settings.http = dav_settings(call);
    auto events = mail::calendar::fetch_calendar_subscription(*url, settings);
    if (!events) return std::unexpected(events.error().message());
    return Output::json_text("{\"imported\":" + std::to_string(events->size()) + ",\"events\":" + serde::to_json(*events) +
                             "}");
}

std::expected<mail::AccountConfig, std::string> account_of(const CommandCall& call) {
    return call.record_arg<mail::AccountConfig>("config");
}

Answer mail_send_rsvp(CommandCall& call) {
    auto account = account_of(call);
    if (!account) return std::unexpected(account.error());
    auto event = call.record_arg<CalendarEvent>("originalEvent");
    if (!event) return std::unexpected(event.error());
    auto my_email = call.record_arg<std::string>("myEmail");
    if (!my_email) return std::unexpected(my_email.error());
    auto my_cn = call.optional_record_arg<std::string>("myCn");
    if (!my_cn) return std::unexpected(my_cn.error());
    auto response = call.record_arg<mail::calendar::PartStat>("response");
    if (!response) return std::unexpected(response.error());
    auto answered = mail::send_rsvp(*account, *event, *my_email, *my_cn, *response, invitation_sending(call));
    if (!answered) return std::unexpected(answered.error());
    return Output::json_text(serde::to_json(*answered));
}

Answer mail_send_rsvp_counter(CommandCall& call) {
    auto account = account_of(call);
    if (!account) return std::unexpected(account.error());
    auto event = call.record_arg<CalendarEvent>("originalEvent");
    if (!event) return std::unexpected(event.error());
    auto start = call.record_arg<std::string>("proposedStart");
    if (!start) return std::unexpected(start.error());
    auto end = call.optional_record_arg<std::string>("proposedEnd");
    if (!end) return std::unexpected(end.error());
    auto my_email = call.record_arg<std::string>("myEmail");
    if (!my_email) return std::unexpected(my_email.error());
    auto my_cn = call.optional_record_arg<std::string>("myCn");
    if (!my_cn) return std::unexpected(my_cn.error());
    auto comment = call.optional_record_arg<std::string>("comment");
    if (!comment) return std::unexpected(comment.error());
    auto sent = mail::send_rsvp_counter(*account, *event, *start, *end, *my_email, *my_cn, *comment,
                                        invitation_sending(call));
    if (!sent) return std::unexpected(sent.error());
    return Output::null();
}

Answer mail_send_decline_counter(CommandCall& call) {
    auto account = account_of(call);
    if (!account) return std::unexpected(account.error());
    auto event = call.record_arg<CalendarEvent>("originalEvent");
    if (!event) return std::unexpected(event.error());
    auto attendee = call.record_arg<std::string>("attendeeEmail");
    if (!attendee) return std::unexpected(attendee.error());
    auto comment = call.optional_record_arg<std::string>("comment");
    if (!comment) return std::unexpected(comment.error());
    auto sent = mail::send_decline_counter(*account, *event, *attendee, *comment, invitation_sending(call));
    if (!sent) return std::unexpected(sent.error());
    return Output::null();
}

Answer mail_send_calendar_invite(CommandCall& call) {
    auto account = account_of(call);
    if (!account) return std::unexpected(account.error());
    auto event = call.record_arg<CalendarEvent>("event");
    if (!event) return std::unexpected(event.error());
    auto sent = mail::send_calendar_invite(*account, *event, invitation_sending(call));
    if (!sent) return std::unexpected(sent.error());
    return Output::null();
}

}  // namespace

void register_calendar_server_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Mail, "calendar_list_events", calendar_list_events);
    slots.fill(CommandArea::Mail, "mail_create_caldav_event",
               [](CommandCall& call) { return put_one_event(call, false, "criar eventos"); });
    slots.fill(CommandArea::Mail, "mail_update_caldav_event",
               [](CommandCall& call) { return put_one_event(call, true, "atualizar eventos"); });
    slots.fill(CommandArea::Mail, "mail_put_caldav_resource", mail_put_caldav_resource);
    slots.fill(CommandArea::Mail, "mail_delete_caldav_event", mail_delete_caldav_event);
    slots.fill(CommandArea::Mail, "calendar_subscribe_url", calendar_subscribe_url);
    slots.fill(CommandArea::Mail, "mail_send_rsvp", mail_send_rsvp);
    slots.fill(CommandArea::Mail, "mail_send_rsvp_counter", mail_send_rsvp_counter);
    slots.fill(CommandArea::Mail, "mail_send_decline_counter", mail_send_decline_counter);
    slots.fill(CommandArea::Mail, "mail_send_calendar_invite", mail_send_calendar_invite);
}

}  // namespace ondrel::app::commands
