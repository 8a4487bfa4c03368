#pragma once
// A published calendar fetched by its web address (http, https, webcal): one anonymous GET, no
// credentials, at most 5 redirects and those to http or https only, 30 s for the whole exchange;
// nothing is kept between calls.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "mail/calendar/event.hpp"
#include "mail/dav/dav_request.hpp"

namespace ondrel::mail::calendar {

class CalendarFetchError {
public:
    enum class Kind { InvalidUrl, Download, Status };
    CalendarFetchError(Kind kind, std::string text, std::uint16_t status = 0)
        : kind_(kind), text_(std::move(text)), status_(status) {}
    Kind kind() const { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string text_;
    std::uint16_t status_;
};

struct SubscriptionSettings {
    dav::DavSettings http;
    std::chrono::milliseconds total{30'000};
    int max_redirects = 5;
};

// The document's events in order; a page that holds no usable event gives none.
std::expected<std::vector<CalendarEvent>, CalendarFetchError> fetch_calendar_subscription(
    std::string_view typed_url, const SubscriptionSettings& settings = {});

}  // namespace ondrel::mail::calendar
