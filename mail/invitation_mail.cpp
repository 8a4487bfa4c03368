#include "mail/invitation_mail.hpp"

#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/calendar/calendar_files.hpp"
#include "mail/calendar/rsvp.hpp"
#include "serde/date_time.hpp"

namespace ondrel::mail {

namespace calendar_ns = ondrel::mail::calendar;
using calendar_ns::CalendarEvent;
using calendar_ns::PartStat;

namespace {

std::expected<SecretText, std::string> password_for(const AccountConfig& account, std::string_view action,
                                                    const PasswordLookup& password_of) {
    auto loaded = password_of(account.email);
    if (!loaded) return std::unexpected("ler senha do keychain: " + loaded.error().message());
    if (!*loaded) {
        return std::unexpected("nenhuma senha salva pra '" + account.email + "' — salve antes de " + std::string(action));
    }
    return std::move(**loaded);
}

OutgoingMessage message_from(const AccountConfig& account, std::vector<std::string> to, std::string subject,
                             std::string body) {
    OutgoingMessage message;
    message.from = account.email;
    message.from_name = account.display_name;
    message.to = std::move(to);
    message.subject = std::move(subject);
    message.body_text = std::move(body);
    return message;
}

AttachmentInputDto invite_attachment(std::string_view calendar_text, std::string_view method) {
    return {"invite.ics", "text/calendar; method=" + std::string(method) + "; charset=utf-8",
            std::vector<std::uint8_t>(calendar_text.begin(), calendar_text.end())};
}

std::expected<void, std::string> send(const OutgoingMessage& message, std::string_view calendar_text,
                                      std::string_view method, const AccountConfig& account,
                                      const SecretText& password, const SmtpSettings& smtp) {
    const std::vector<AttachmentInputDto> attachments{invite_attachment(calendar_text, method)};
    auto sent = smtp_send_with_attachments(message, attachments, account, password, smtp);
    if (!sent) return std::unexpected(sent.error().message());
    return {};
}

bool reply_field_has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The reply texts carry the UID and the addresses unescaped: a line break in one would add lines
// of the sender's choosing to the attachment.
std::optional<std::string> reply_line_break(const CalendarEvent& event,
                                            std::initializer_list<std::pair<std::string_view, std::string_view>> more) {
    std::vector<std::pair<std::string_view, std::string_view>> fields{{"uid", event.uid}};
    if (event.organizer) fields.emplace_back("organizer.email", event.organizer->email);
    fields.insert(fields.end(), more);
    for (const auto& [name, value] : fields) {
        if (reply_field_has_line_break(value)) return "evento inválido: o campo " + std::string(name) + " contém quebra de linha";
    }
    return std::nullopt;
}

bool has_organizer_address(const CalendarEvent& event) { return event.organizer && !event.organizer->email.empty(); }

std::optional<std::string_view> present_summary(const CalendarEvent& event) {
    if (event.summary.empty()) return std::nullopt;
    return event.summary;
}

std::string subject_with_summary(std::string_view label, const CalendarEvent& event) {
    if (event.summary.empty()) return std::string(label);
    return std::string(label) + ": " + event.summary;
}

std::optional<std::string> trimmed_comment(const std::optional<std::string>& comment) {
    if (!comment) return std::nullopt;
    const std::string_view trimmed = text::trim(*comment);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

std::string_view rsvp_subject_label(PartStat status) {
    switch (status) {
        case PartStat::Accepted: return "Accepted";
        case PartStat::Tentative: return "Tentative";
        case PartStat::Declined: return "Declined";
        case PartStat::NeedsAction: return "Reply";
    }
    return "Reply";
}

}  // namespace

std::expected<void, std::string> smtp_send_with_keyring_password(const AccountConfig& account, std::string_view to,
                                                                 std::string_view subject, std::string_view body,
                                                                 std::string_view calendar_text,
                                                                 std::string_view method, std::string_view action,
                                                                 const InvitationSending& sending) {
    auto password = password_for(account, action, sending.password_of);
    if (!password) return std::unexpected(password.error());
    const OutgoingMessage message = message_from(account, {std::string(to)}, std::string(subject), std::string(body));
    return send(message, calendar_text, method, account, *password, sending.smtp);
}

std::expected<CalendarEvent, std::string> send_rsvp(const AccountConfig& account, const CalendarEvent& event,
                                                    std::string_view my_email, const std::optional<std::string>& my_cn,
                                                    PartStat response, const InvitationSending& sending) {
    if (!has_organizer_address(event)) return std::unexpected(std::string("evento sem ORGANIZER — impossível enviar RSVP"));
    if (auto broken = reply_line_break(event, {{"myEmail", my_email}})) return std::unexpected(*broken);
    const std::string& organizer = event.organizer->email;
    const std::string text = calendar_ns::build_rsvp_reply(event.uid, organizer, my_email, view_of(my_cn), response,
                                                           present_summary(event), *sending.clock);
    const std::string status_name(calendar_ns::partstat_name(response));
    const std::string body = "Your RSVP for \"" + event.summary + "\": " + status_name;
    auto password = password_for(account, "enviar RSVP", sending.password_of);
    if (!password) return std::unexpected(password.error());
    const OutgoingMessage message =
        message_from(account, {organizer}, subject_with_summary(rsvp_subject_label(response), event), body);
    auto sent = send(message, text, "REPLY", account, *password, sending.smtp);
    if (!sent) return std::unexpected(sent.error());
    auto answered = calendar_ns::apply_rsvp_to_event(event, my_email, response);
    return answered ? std::move(*answered) : event;
}

std::expected<void, std::string> send_rsvp_counter(const AccountConfig& account, const CalendarEvent& event,
                                                   std::string_view proposed_start,
                                                   const std::optional<std::string>& proposed_end,
                                                   std::string_view my_email, const std::optional<std::string>& my_cn,
                                                   const std::optional<std::string>& comment,
                                                   const InvitationSending& sending) {
    const auto start = serde::parse_date_time(text::trim(proposed_start));
    if (!start) {
        return std::unexpected("início proposto inválido ('" + std::string(proposed_start) +
                               "'): " + start.error().message());
    }
    std::optional<time::UtcTime> end;
    if (proposed_end) {
        const std::string_view trimmed = text::trim(*proposed_end);
        if (!trimmed.empty()) {
            const auto parsed = serde::parse_date_time(trimmed);
            if (!parsed) {
                return std::unexpected("término proposto inválido ('" + std::string(trimmed) +
                                       "'): " + parsed.error().message());
            }
            if (!(*parsed > *start)) return std::unexpected(std::string("o término proposto precisa ser depois do início"));
            end = *parsed;
        }
    }
    const auto note = trimmed_comment(comment);
    if (!has_organizer_address(event)) {
        return std::unexpected(std::string("evento sem ORGANIZER — impossível propor novo horário"));
    }
    if (auto broken = reply_line_break(event, {{"myEmail", my_email}})) return std::unexpected(*broken);
    const std::string& organizer = event.organizer->email;
    const std::string text = calendar_ns::build_rsvp_counter(event.uid, organizer, my_email, view_of(my_cn), *start, end,
                                                             present_summary(event), view_of(note), *sending.clock);
    const std::string subject = subject_with_summary("Novo horário proposto", event);
    const std::string body = "Proposta de novo horário para \"" + event.summary +
                             "\": " + time::format_utc(*start, "%d/%m/%Y %H:%M UTC");
    return smtp_send_with_keyring_password(account, organizer, subject, body, text, "COUNTER", "propor novo horário",
                                           sending);
}

std::expected<void, std::string> send_decline_counter(const AccountConfig& account, const CalendarEvent& event,
                                                      std::string_view attendee_email,
                                                      const std::optional<std::string>& comment,
                                                      const InvitationSending& sending) {
    if (!has_organizer_address(event)) {
        return std::unexpected(std::string("evento sem ORGANIZER — impossível recusar contraproposta"));
    }
    const std::string_view attendee = text::trim(attendee_email);
    if (attendee.empty()) return std::unexpected(std::string("informe o convidado que propôs o novo horário"));
    const auto note = trimmed_comment(comment);
    if (auto broken = reply_line_break(event, {{"attendeeEmail", attendee}})) return std::unexpected(*broken);
    const std::string text = calendar_ns::build_decline_counter(event.uid, event.organizer->email, attendee,
                                                                present_summary(event), view_of(note), *sending.clock);
    const std::string subject = subject_with_summary("Contraproposta recusada", event);
    const std::string body =
        "A proposta de novo horário para \"" + event.summary + "\" foi recusada; o horário original permanece.";
    return smtp_send_with_keyring_password(account, attendee, subject, body, text, "DECLINECOUNTER",
                                           "recusar a contraproposta", sending);
}

std::expected<void, std::string> send_calendar_invite(const AccountConfig& account, const CalendarEvent& event,
                                                      const InvitationSending& sending) {
    if (!event.organizer) return std::unexpected(std::string("evento sem ORGANIZER — impossível enviar convite"));
    std::vector<std::string> recipients;
    for (const auto& attendee : event.attendees) {
        if (!attendee.email.empty()) recipients.push_back(attendee.email);
    }
    if (recipients.empty()) return std::unexpected(std::string("evento sem convidados — nada a enviar"));
    if (auto broken = calendar_ns::event_line_break_error(event)) return std::unexpected(*broken);
    // The request carries one METHOD: the event's own is dropped by the builder.
    const std::string text = calendar_ns::build_invitation_request(event);
    const std::string subject = event.summary.empty() ? std::string("Convite de reunião") : "Convite: " + event.summary;
    const std::string body = "Você foi convidado para \"" + event.summary + "\". Responda Aceitar/Talvez/Recusar.";
    auto password = password_for(account, "enviar convite", sending.password_of);
    if (!password) return std::unexpected(password.error());
    const OutgoingMessage message = message_from(account, std::move(recipients), subject, body);
    return send(message, text, "REQUEST", account, *password, sending.smtp);
}

}  // namespace ondrel::mail
