#pragma once
// The calendar texts of a CalDAV multistatus answer, cut out by plain text search (servers differ
// in namespace prefixes and escaping, and only two elements matter), and the error of a CalDAV
// write.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::mail::calendar {

struct CalendarResource {
    std::string etag;      // as the server wrote it, quotes kept; empty when none was found
    std::string calendar;  // BEGIN:VCALENDAR through END:VCALENDAR, references decoded
    bool operator==(const CalendarResource&) const = default;
};

// Each complete calendar in order, with the etag written between it and the calendar before.
std::vector<CalendarResource> parse_calendar_multistatus(std::string_view body);

class CalDavError {
public:
    enum class Kind { Http, Status, InvalidUrl, InvalidArgument };
    CalDavError(Kind kind, std::string text, std::uint16_t status = 0)
        : kind_(kind), text_(std::move(text)), status_(status) {}
    Kind kind() const { return kind_; }
    std::uint16_t status() const { return status_; }
    std::string message() const;

private:
    Kind kind_;
    std::string text_;
    std::uint16_t status_;
};

}  // namespace ondrel::mail::calendar
