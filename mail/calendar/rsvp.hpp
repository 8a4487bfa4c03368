#pragma once
// The scheduling messages the mail client sends about meetings (an attendee's answer, a proposal of
// another time, the organizer's refusal of it, the invitation itself) and the update of the
// attendee's own status in the locally held event after answering.
#include <optional>
#include <string>
#include <string_view>

#include "core/time/civil.hpp"
#include "core/time/clock.hpp"
#include "mail/calendar/event.hpp"

namespace ondrel::mail::calendar {

// Unfolded text: the UID and both addresses go in unchanged, so a caller taking them from outside
// refuses line breaks first (event_line_break_field).
std::string build_rsvp_reply(std::string_view uid, std::string_view organizer, std::string_view attendee,
                             std::optional<std::string_view> attendee_name, PartStat partstat,
                             std::optional<std::string_view> summary,
                             const time::Clock& clock = time::system_clock());

std::string build_rsvp_counter(std::string_view uid, std::string_view organizer, std::string_view attendee,
                               std::optional<std::string_view> attendee_name, time::UtcTime proposed_start,
                               std::optional<time::UtcTime> proposed_end, std::optional<std::string_view> summary,
                               std::optional<std::string_view> comment,
                               const time::Clock& clock = time::system_clock());

std::string build_decline_counter(std::string_view uid, std::string_view organizer, std::string_view attendee,
                                  std::optional<std::string_view> summary, std::optional<std::string_view> comment,
                                  const time::Clock& clock = time::system_clock());

// The writer's text of the event with METHOD:REQUEST right after its VERSION line.
std::string build_invitation_request(const CalendarEvent& event);

// A copy with every attendee of that address (ASCII case ignored) set to the status; none for a
// blank address or when nobody matches.
std::optional<CalendarEvent> apply_rsvp_to_event(const CalendarEvent& event, std::string_view attendee_address,
                                                 PartStat partstat);

}  // namespace ondrel::mail::calendar
