#pragma once
// Writing calendar events as one iCalendar object: .ics export, invitation attachments, CalDAV
// bodies and invitation replies all go through here, and what it writes the reader reads back.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/time/civil.hpp"
#include "mail/calendar/event.hpp"

namespace ondrel::mail::calendar {

std::string write_vcalendar(std::span<const CalendarEvent> events);

void write_property(std::string& out, std::string_view name, std::string_view value);
void write_property_with_param(std::string& out, std::string_view name, std::string_view param_name,
                               std::string_view param_value, std::string_view value);
// UTC form (with TZID=UTC) without a zone or for "UTC"; otherwise the local time in that zone, or
// the stored digits unchanged when the zone cannot be resolved.
void write_date_time_property(std::string& out, std::string_view name, time::UtcTime instant,
                              std::optional<std::string_view> zone, std::optional<std::string_view> vtimezone);
void write_attendee_property(std::string& out, std::string_view name, const Attendee& attendee);

std::string format_ical_date(time::UtcTime instant);  // "%Y%m%d"
std::string format_ical_utc(time::UtcTime instant);   // "%Y%m%dT%H%M%SZ"

}  // namespace ondrel::mail::calendar
