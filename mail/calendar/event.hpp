#pragma once
// The calendar event as the mail client keeps it: the properties it interprets, and every other
// line of the source event verbatim so that writing it back loses nothing.
#include <optional>
#include <string>
#include <vector>

#include "core/time/civil.hpp"
#include "mail/calendar/recurrence.hpp"
#include "serde/fwd.hpp"

namespace ondrel::mail::calendar {

enum class PartStat { Accepted, Tentative, Declined, NeedsAction };

struct Attendee {
    std::string email;
    PartStat partstat = PartStat::NeedsAction;
    std::optional<std::string> role;
    std::optional<std::string> cn;
    bool operator==(const Attendee&) const = default;
};

// Date-times are UTC instants; a floating time or one in an unresolvable zone keeps its wall-clock
// digits as if they were UTC.
struct CalendarEvent {
    std::string uid;
    std::string summary;
    time::UtcTime start;
    std::optional<time::UtcTime> end;
    std::string description;
    bool all_day = false;
    std::optional<Recurrence> recurrence;
    std::vector<time::UtcTime> exdates;
    std::vector<Attendee> attendees;
    std::optional<Attendee> organizer;
    std::optional<std::string> etag;
    std::string location;
    std::string class_;
    std::string transp;
    std::string status;
    std::optional<std::string> start_tzid;
    std::optional<std::string> end_tzid;
    std::optional<time::UtcTime> recurrence_id;
    std::optional<std::string> recurrence_id_tzid;
    std::optional<std::string> vtimezone;
    std::vector<std::string> raw_lines;
    std::optional<std::string> method;
    bool operator==(const CalendarEvent&) const = default;
};

// JSON forms: keys as the field names ("class" for class_), empty texts and lists and absent values
// left out; PartStat as "accepted", "tentative", "declined", "needs-action".
const serde::Codec& serde_codec(const PartStat*);
const serde::Codec& serde_codec(const Attendee*);
const serde::Codec& serde_codec(const CalendarEvent*);

std::string_view partstat_name(PartStat status);  // "ACCEPTED" ...
// Exactly one of the four names after full upper-casing; anything else is none.
std::optional<PartStat> parse_partstat(std::string_view value);
// Reads an ATTENDEE (or ORGANIZER renamed ATTENDEE) content line; none without a mailto address.
std::optional<Attendee> parse_attendee_line(std::string_view line);

}  // namespace ondrel::mail::calendar
