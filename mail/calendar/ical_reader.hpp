#pragma once
// Reading iCalendar text (a server's answer, a subscription, an .ics file, an invitation) into
// calendar events. Lenient by design: nothing fails; an unusable line is carried along verbatim or
// dropped, an event without UID or start is skipped.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/time/civil.hpp"
#include "mail/calendar/event.hpp"

namespace ondrel::mail::calendar {

// Events in the order their END:VEVENT lines occur.
std::vector<CalendarEvent> parse_ics_events(std::string_view text);

// One DTSTART-like value: the instant (UTC) and whether it was a date without time.
std::optional<std::pair<time::UtcTime, bool>> parse_date_value(std::string_view name_and_params,
                                                               std::string_view value,
                                                               std::optional<std::string_view> vtimezone);

// Seconds east of UTC of a zone at a local time: from the calendar's VTIMEZONE block (observances
// by first onset only), else from a fixed table of zones without daylight saving.
std::optional<std::int32_t> resolve_zone_offset(std::string_view zone, std::optional<std::string_view> vtimezone,
                                                time::UtcTime local);

}  // namespace ondrel::mail::calendar
