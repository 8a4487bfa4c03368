#include "mail/calendar/rsvp.hpp"

#include "core/text/ascii.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "mail/calendar/ical_text.hpp"
#include "mail/calendar/ical_writer.hpp"

namespace ondrel::mail::calendar {
namespace {

void line(std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
}

void open_message(std::string& out, std::string_view method, std::string_view uid, const time::Clock& clock) {
    line(out, "BEGIN:VCALENDAR");
    line(out, "PRODID:-//Ondrel//RSVP 1.0//EN");
    line(out, "VERSION:2.0");
    line(out, "METHOD:" + std::string(method));
    line(out, "BEGIN:VEVENT");
    line(out, "UID:" + std::string(uid));
    line(out, "DTSTAMP:" + format_ical_utc(clock.now()));
}

void close_message(std::string& out) {
    line(out, "END:VEVENT");
    line(out, "END:VCALENDAR");
}

// The name goes into an unquoted parameter: characters that would end it or the line are dropped.
std::string cn_parameter(std::optional<std::string_view> name) {
    if (!name) return {};
    std::string out = ";CN=";
    for (char c : *name) {
        if (c != '\n' && c != '\r' && c != '"' && c != ',' && c != ':' && c != ';') out.push_back(c);
    }
    return out;
}

void optional_text(std::string& out, std::string_view property, std::optional<std::string_view> value) {
    if (value) line(out, std::string(property) + ":" + escape_ical_text(*value));
}

}  // namespace

std::string build_rsvp_reply(std::string_view uid, std::string_view organizer, std::string_view attendee,
                             std::optional<std::string_view> attendee_name, PartStat partstat,
                             std::optional<std::string_view> summary, const time::Clock& clock) {
    std::string out;
    open_message(out, "REPLY", uid, clock);
    line(out, "ORGANIZER:mailto:" + std::string(organizer));
    line(out, "ATTENDEE" + cn_parameter(attendee_name) + ";PARTSTAT=" + std::string(partstat_name(partstat)) +
                  ":mailto:" + std::string(attendee));
    optional_text(out, "SUMMARY", summary);
    close_message(out);
    return out;
}

std::string build_rsvp_counter(std::string_view uid, std::string_view organizer, std::string_view attendee,
                               std::optional<std::string_view> attendee_name, time::UtcTime proposed_start,
                               std::optional<time::UtcTime> proposed_end, std::optional<std::string_view> summary,
                               std::optional<std::string_view> comment, const time::Clock& clock) {
    std::string out;
    open_message(out, "COUNTER", uid, clock);
    line(out, "DTSTART:" + format_ical_utc(proposed_start));
    if (proposed_end) line(out, "DTEND:" + format_ical_utc(*proposed_end));
    line(out, "ORGANIZER:mailto:" + std::string(organizer));
    line(out, "ATTENDEE" + cn_parameter(attendee_name) + ";PARTSTAT=TENTATIVE:mailto:" + std::string(attendee));
    optional_text(out, "SUMMARY", summary);
    optional_text(out, "COMMENT", comment);
    close_message(out);
    return out;
}

std::string build_decline_counter(std::string_view uid, std::string_view organizer, std::string_view attendee,
                                  std::optional<std::string_view> summary, std::optional<std::string_view> comment,
                                  const time::Clock& clock) {
    std::string out;
    open_message(out, "DECLINECOUNTER", uid, clock);
    line(out, "ORGANIZER:mailto:" + std::string(organizer));
    line(out, "ATTENDEE:mailto:" + std::string(attendee));
    optional_text(out, "SUMMARY", summary);
    optional_text(out, "COMMENT", comment);
    close_message(out);
    return out;
}

std::string build_invitation_request(const CalendarEvent& event) {
    // The request's own METHOD is the only one: a method the event came with (a REPLY read from
    // mail, say) would make a second METHOD line, which readers refuse.
    CalendarEvent request = event;
    request.method.reset();
    std::string text = write_vcalendar(std::span(&request, 1));
    constexpr std::string_view kVersion = "VERSION:2.0\r\n";
    constexpr std::string_view kBegin = "BEGIN:VCALENDAR\r\n";
    if (const std::size_t at = text.find(kVersion); at != std::string::npos) {
        text.insert(at + kVersion.size(), "METHOD:REQUEST\r\n");
    } else if (const std::size_t begin = text.find(kBegin); begin != std::string::npos) {
        text.insert(begin + kBegin.size(), "METHOD:REQUEST\r\n");
    }
    return text;
}

std::optional<CalendarEvent> apply_rsvp_to_event(const CalendarEvent& event, std::string_view attendee_address,
                                                 PartStat partstat) {
    const std::string address = text::to_lower(text::trim(attendee_address));
    if (address.empty()) return std::nullopt;
    CalendarEvent copy = event;
    bool matched = false;
    for (Attendee& attendee : copy.attendees) {
        if (!text::equals_ignoring_ascii_case(attendee.email, address)) continue;
        attendee.partstat = partstat;
        matched = true;
    }
    if (!matched) return std::nullopt;
    return copy;
}

}  // namespace ondrel::mail::calendar
