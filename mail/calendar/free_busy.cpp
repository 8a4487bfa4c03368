#include "mail/calendar/free_busy.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr std::int64_t kDaySeconds = 86'400;

time::UtcTime later_by(time::UtcTime t, std::int64_t seconds) {
    // Saturates instead of wrapping: a crafted instant near the end of the range stays the latest.
    if (seconds > 0 && t.seconds > INT64_MAX - seconds) return time::UtcTime{INT64_MAX, 999'999'999};
    t.seconds += seconds;
    return t;
}

}  // namespace

bool event_blocks_time(const CalendarEvent& event) {
    return !text::equals_ignoring_ascii_case(text::trim(event.transp), "transparent") &&
           !text::equals_ignoring_ascii_case(text::trim(event.status), "cancelled");
}

std::optional<TimeInterval> next_busy_interval(std::span<const CalendarEvent> events, std::size_t& next,
                                               time::UtcTime from, time::UtcTime to) {
    while (next < events.size()) {
        const CalendarEvent& event = events[next++];
        if (!event_blocks_time(event)) continue;
        time::UtcTime start = event.start;
        time::UtcTime end = event.end ? *event.end : event.all_day ? later_by(start, kDaySeconds) : start;
        if (end < start) std::swap(start, end);
        start = std::max(start, from);
        end = std::min(end, to);
        if (start < end) return TimeInterval{start, end};
    }
    return std::nullopt;
}

std::vector<TimeInterval> busy_intervals(std::span<const CalendarEvent> events, time::UtcTime from, time::UtcTime to) {
    std::vector<TimeInterval> spans;
    if (!(from < to)) return spans;
    std::size_t next = 0;
    while (const auto interval = next_busy_interval(events, next, from, to)) spans.push_back(*interval);
    std::ranges::stable_sort(spans, [](const TimeInterval& a, const TimeInterval& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::vector<TimeInterval> merged;
    for (const TimeInterval& span : spans) {
        if (!merged.empty() && span.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, span.end);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

std::vector<TimeInterval> free_intervals(std::span<const TimeInterval> busy, time::UtcTime from, time::UtcTime to) {
    std::vector<TimeInterval> free;
    if (!(from < to)) return free;
    time::UtcTime cursor = from;
    for (const TimeInterval& interval : busy) {
        if (cursor < interval.start) free.push_back({cursor, std::min(interval.start, to)});
        if (cursor < interval.end) cursor = interval.end;
        if (cursor >= to) break;
    }
    if (cursor < to) free.push_back({cursor, to});
    std::erase_if(free, [](const TimeInterval& i) { return !(i.start < i.end); });
    return free;
}

std::optional<time::UtcTime> first_free_slot(std::span<const TimeInterval> busy, time::UtcTime from, time::UtcTime to,
                                             std::int64_t slot_seconds) {
    if (slot_seconds <= 0) return std::nullopt;
    for (const TimeInterval& interval : free_intervals(busy, from, to)) {
        if (later_by(interval.start, slot_seconds) <= interval.end) return interval.start;
    }
    return std::nullopt;
}

}  // namespace ondrel::mail::calendar
