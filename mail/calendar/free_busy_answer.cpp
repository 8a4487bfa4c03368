#include "mail/calendar/free_busy.hpp"
#include "serde/date_time.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "core/time/format.hpp"

namespace ondrel::mail::calendar {

using namespace serde::dsl;

// Answer instants go out with the offset written +00:00, as the planner's front end reads them.
const serde::Codec& serde_codec(const TimeInterval*) {
    static const auto codec = record<TimeInterval>("FreeBusyRange")
                                  .field("start", &TimeInterval::start, with(&serde::date_time_offset_codec))
                                  .field("end", &TimeInterval::end, with(&serde::date_time_offset_codec));
    return codec;
}

namespace {

struct AttendeeFreeBusy {
    std::string email;
    std::vector<TimeInterval> busy;
    std::vector<TimeInterval> free;
};

struct FreeBusyResult {
    time::UtcTime range_start;
    time::UtcTime range_end;
    std::vector<AttendeeFreeBusy> attendees;
};

const serde::Codec& serde_codec(const AttendeeFreeBusy*) {
    static const auto codec = record<AttendeeFreeBusy>("AttendeeFreeBusy")
                                  .field("email", &AttendeeFreeBusy::email)
                                  .field("busy", &AttendeeFreeBusy::busy)
                                  .field("free", &AttendeeFreeBusy::free);
    return codec;
}

const serde::Codec& serde_codec(const FreeBusyResult*) {
    static const auto codec =
        record<FreeBusyResult>("FreeBusyResult")
            .field("rangeStart", &FreeBusyResult::range_start, with(&serde::date_time_offset_codec))
            .field("rangeEnd", &FreeBusyResult::range_end, with(&serde::date_time_offset_codec))
            .field("attendees", &FreeBusyResult::attendees);
    return codec;
}

}  // namespace

const serde::Codec& serde_codec(const AttendeeEvents*) {
    static const auto codec = record<AttendeeEvents>("AttendeeEventsDto")
                                  .field("email", &AttendeeEvents::email)
                                  .field("events", &AttendeeEvents::events);
    return codec;
}

Result<std::string, std::string> free_busy_answer(std::span<const AttendeeEvents> attendees,
                                                  std::string_view range_start, std::string_view range_end,
                                                  std::optional<std::int64_t> slot_minutes) {
    FreeBusyResult result;
    const auto from = serde::parse_date_time(range_start);
    if (!from) return std::unexpected("range_start inválido: " + from.error().message());
    const auto to = serde::parse_date_time(range_end);
    if (!to) return std::unexpected("range_end inválido: " + to.error().message());
    if (!(*from < *to)) return std::unexpected(std::string("range_end deve ser posterior a range_start"));
    result.range_start = *from;
    result.range_end = *to;

    std::vector<CalendarEvent> everyone;
    for (const AttendeeEvents& attendee : attendees) {
        AttendeeFreeBusy entry{attendee.email, busy_intervals(attendee.events, *from, *to), {}};
        entry.free = free_intervals(entry.busy, *from, *to);
        result.attendees.push_back(std::move(entry));
        everyone.insert(everyone.end(), attendee.events.begin(), attendee.events.end());
    }
    std::string answer = serde::to_json(result);
    const std::int64_t slot = std::max<std::int64_t>(0, slot_minutes.value_or(30));
    if (slot < 1 || slot > kMaxSlotMinutes) return answer;
    const auto suggestion = first_free_slot(busy_intervals(everyone, *from, *to), *from, *to, slot * 60);
    if (!suggestion) return answer;
    // The member is left out when there is no suggestion, so it is appended to the written object.
    answer.pop_back();
    answer += ",\"suggestedSlotStart\":\"" +
              time::format_rfc3339(*suggestion, time::Fraction::Auto, time::Zone::Offset) + "\"}";
    return answer;
}

}  // namespace ondrel::mail::calendar
