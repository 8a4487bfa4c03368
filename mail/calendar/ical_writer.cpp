#include "mail/calendar/ical_writer.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/calendar/ical_reader.hpp"
#include "mail/calendar/ical_text.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr std::string_view kHead =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ondrel//PT-BR//EN\r\nCALSCALE:GREGORIAN\r\n";

void append_line(std::string& out, std::string_view line) {
    out += fold_content_line(line);
    out += "\r\n";
}

std::optional<std::string_view> as_view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// Zones are told apart by their TZID, case-insensitively; a block without one by its text.
std::string vtimezone_key(std::string_view text) {
    std::optional<std::string> key;
    std::size_t start = 0;
    while (!key && start <= text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = text::trim(line);
        start = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = text::trim(line.substr(0, colon).substr(0, line.substr(0, colon).find(';')));
        const std::string_view value = text::trim(line.substr(colon + 1));
        if (text::equals_ignoring_ascii_case(name, "TZID") && !value.empty()) key = "tzid:" + text::ascii_lower(value);
    }
    if (key) return *key;
    std::string raw = "raw:";
    for (char c : text) {
        if (c != '\r') raw.push_back(c);
    }
    return raw;
}

void write_event(std::string& out, const CalendarEvent& event) {
    const auto vtimezone = as_view(event.vtimezone);
    out += "BEGIN:VEVENT\r\n";
    write_property(out, "UID", event.uid);
    if (event.all_day) {
        write_property_with_param(out, "DTSTART", "VALUE", "DATE", format_ical_date(event.start));
        if (event.end) write_property_with_param(out, "DTEND", "VALUE", "DATE", format_ical_date(*event.end));
    } else {
        write_date_time_property(out, "DTSTART", event.start, as_view(event.start_tzid), vtimezone);
        if (event.end) {
            const auto zone = event.end_tzid ? as_view(event.end_tzid) : as_view(event.start_tzid);
            write_date_time_property(out, "DTEND", *event.end, zone, vtimezone);
        }
    }
    if (event.recurrence_id) {
        write_date_time_property(out, "RECURRENCE-ID", *event.recurrence_id, as_view(event.recurrence_id_tzid),
                                 vtimezone);
    }
    if (!event.summary.empty()) write_property(out, "SUMMARY", escape_ical_text(event.summary));
    if (!event.description.empty()) write_property(out, "DESCRIPTION", escape_ical_text(event.description));
    if (!event.location.empty()) write_property(out, "LOCATION", escape_ical_text(event.location));
    if (!event.class_.empty()) write_property(out, "CLASS", event.class_);
    if (!event.transp.empty()) write_property(out, "TRANSP", event.transp);
    if (!event.status.empty()) write_property(out, "STATUS", event.status);
    if (event.recurrence) write_property(out, "RRULE", format_rrule(*event.recurrence));
    for (const time::UtcTime& exdate : event.exdates) {
        write_date_time_property(out, "EXDATE", exdate, as_view(event.start_tzid), vtimezone);
    }
    if (event.organizer) write_attendee_property(out, "ORGANIZER", *event.organizer);
    for (const Attendee& attendee : event.attendees) write_attendee_property(out, "ATTENDEE", attendee);
    for (const std::string& raw : event.raw_lines) {
        // A CR inside a kept line would end the line early for every reader.
        std::string line = raw;
        std::erase(line, '\r');
        append_line(out, line);
    }
    out += "END:VEVENT\r\n";
}

}  // namespace

std::string format_ical_date(time::UtcTime instant) { return time::format_utc(instant, "%Y%m%d"); }
std::string format_ical_utc(time::UtcTime instant) { return time::format_utc(instant, "%Y%m%dT%H%M%SZ"); }

void write_property(std::string& out, std::string_view name, std::string_view value) {
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append(":").append(value);
    append_line(out, line);
}

void write_property_with_param(std::string& out, std::string_view name, std::string_view param_name,
                               std::string_view param_value, std::string_view value) {
    std::string line;
    line.append(name).append(";").append(param_name).append("=").append(param_value).append(":").append(value);
    append_line(out, line);
}

void write_date_time_property(std::string& out, std::string_view name, time::UtcTime instant,
                              std::optional<std::string_view> zone, std::optional<std::string_view> vtimezone) {
    if (!zone || zone->empty() || text::equals_ignoring_ascii_case(*zone, "UTC")) {
        write_property_with_param(out, name, "TZID", "UTC", format_ical_utc(instant));
        return;
    }
    time::UtcTime local = instant;
    if (const auto offset = resolve_zone_offset(*zone, vtimezone, instant)) local.seconds += *offset;
    write_property_with_param(out, name, "TZID", *zone, time::format_utc(local, "%Y%m%dT%H%M%S"));
}

void write_attendee_property(std::string& out, std::string_view name, const Attendee& attendee) {
    std::string line(name);
    if (attendee.cn && !attendee.cn->empty()) {
        const bool needs_quotes = attendee.cn->find_first_of(",;:") != std::string::npos;
        line += ";CN=";
        if (needs_quotes) line += '"';
        // A double quote cannot stand inside a parameter value: servers refuse the whole object.
        std::string cn = *attendee.cn;
        std::ranges::replace(cn, '"', '\'');
        line += cn;
        if (needs_quotes) line += '"';
    }
    if (attendee.role && !attendee.role->empty()) line += ";ROLE=" + *attendee.role;
    if (name == "ATTENDEE") {
        line += ";PARTSTAT=";
        line += partstat_name(attendee.partstat);
    }
    line += ":mailto:" + attendee.email;
    append_line(out, line);
}

std::string write_vcalendar(std::span<const CalendarEvent> events) {
    std::string out;
    out.reserve(512 * std::max<std::size_t>(1, events.size()));
    out += kHead;
    for (const CalendarEvent& event : events) {
        if (!event.method) continue;
        if (!event.method->empty()) write_property(out, "METHOD", *event.method);
        break;
    }
    std::unordered_set<std::string> zones_written;
    for (const CalendarEvent& event : events) {
        if (!event.vtimezone || event.vtimezone->empty()) continue;
        if (!zones_written.insert(vtimezone_key(*event.vtimezone)).second) continue;
        out += *event.vtimezone;
        if (!event.vtimezone->ends_with("\r\n")) out += "\r\n";
    }
    for (const CalendarEvent& event : events) write_event(out, event);
    out += "END:VCALENDAR\r\n";
    return out;
}

}  // namespace ondrel::mail::calendar
