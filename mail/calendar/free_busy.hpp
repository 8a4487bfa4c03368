#pragma once
// When a set of people is busy and free inside a time window, from their calendar events, and the
// first free stretch long enough for a meeting. Recurring events count by their first occurrence
// only: a rule is never expanded here.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/time/civil.hpp"
#include "core/result.hpp"
#include "mail/calendar/event.hpp"
#include "serde/fwd.hpp"

namespace ondrel::mail::calendar {

struct TimeInterval {
    time::UtcTime start;
    time::UtcTime end;
    bool operator==(const TimeInterval&) const = default;
};
// {"start","end"}, both written with the offset +00:00.
const serde::Codec& serde_codec(const TimeInterval*);

// False for a transparent or a cancelled event (trimmed, ASCII case ignored).
bool event_blocks_time(const CalendarEvent& event);

// The next event (from `next` on) that blocks time inside [from, to), clipped to it; `next` moves
// past the event used. None when the events run out.
std::optional<TimeInterval> next_busy_interval(std::span<const CalendarEvent> events, std::size_t& next,
                                               time::UtcTime from, time::UtcTime to);

// Sorted, merged (touching intervals join) busy time inside [from, to).
std::vector<TimeInterval> busy_intervals(std::span<const CalendarEvent> events, time::UtcTime from, time::UtcTime to);
std::vector<TimeInterval> free_intervals(std::span<const TimeInterval> busy, time::UtcTime from, time::UtcTime to);
// Start of the first free interval at least `slot_seconds` long; none for a slot of 0 or less.
std::optional<time::UtcTime> first_free_slot(std::span<const TimeInterval> busy, time::UtcTime from, time::UtcTime to,
                                             std::int64_t slot_seconds);

// One attendee's events as the meeting planner hands them in.
struct AttendeeEvents {
    std::string email;
    std::vector<CalendarEvent> events;
};
const serde::Codec& serde_codec(const AttendeeEvents*);

inline constexpr std::int64_t kMaxSlotMinutes = 10'080;  // one week

// The planner's answer as JSON text: the window, each attendee's busy and free intervals and,
// for a slot of 1 to 10080 minutes (30 when none is given), the first start free for everyone.
// Fails on a window bound that is not an RFC 3339 text or an end not after the start.
Result<std::string, std::string> free_busy_answer(std::span<const AttendeeEvents> attendees,
                                                  std::string_view range_start, std::string_view range_end,
                                                  std::optional<std::int64_t> slot_minutes);

}  // namespace ondrel::mail::calendar
