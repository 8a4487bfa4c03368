#include "mail/calendar/caldav.hpp"

#include <algorithm>

#include "mail/calendar/dav_text.hpp"
#include "mail/calendar/ical_reader.hpp"
#include "mail/calendar/multistatus.hpp"

namespace ondrel::mail::calendar {

namespace {

// Server texts shown to the user are cut to this many bytes.
constexpr std::size_t kListingRefusalBytes = 200;

}  // namespace

const std::string_view kCalendarQueryBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<c:calendar-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">\n"
    "  <d:prop>\n"
    "    <d:getetag/>\n"
    "    <c:calendar-data/>\n"
    "  </d:prop>\n"
    "  <c:filter>\n"
    "    <c:comp-filter name=\"VCALENDAR\">\n"
    "      <c:comp-filter name=\"VEVENT\"/>\n"
    "    </c:comp-filter>\n"
    "  </c:filter>\n"
    "</c:calendar-query>";

std::expected<SecretText, std::string> caldav_password(std::string_view user, std::string_view action,
                                                      const PasswordLookup& password_of) {
    auto loaded = password_of(std::string(kCalDavUserPrefix) + std::string(user));
    if (!loaded) return std::unexpected("ler senha do keychain: " + loaded.error().message());
    if (!*loaded) {
        return std::unexpected("nenhuma senha CalDAV salva pra '" + std::string(user) + "' — salve antes de " +
                               std::string(action));
    }
    return std::move(**loaded);
}

std::vector<CalendarEvent> events_of_multistatus(std::string_view body) {
    std::vector<CalendarEvent> out;
    for (const CalendarResource& resource : parse_calendar_multistatus(body)) {
        for (CalendarEvent& event : parse_ics_events(resource.calendar)) {
            if (!resource.etag.empty()) event.etag = resource.etag;
            out.push_back(std::move(event));
        }
    }
    return out;
}

void keep_events_in_window(std::vector<CalendarEvent>& events, std::optional<time::UtcTime> start,
                           std::optional<time::UtcTime> end) {
    std::erase_if(events, [&](const CalendarEvent& event) {
        const time::UtcTime last = event.end.value_or(event.start);
        if (start && last < *start) return true;
        return end && event.start > *end;
    });
}

std::expected<std::vector<CalendarEvent>, CalDavClientError> list_caldav_events(
    std::string_view url, std::string_view user, const SecretText& password, std::optional<time::UtcTime> start,
    std::optional<time::UtcTime> end, const dav::DavSettings& settings) {
    using Kind = CalDavClientError::Kind;
    if (auto problem = dav::url_problem(url, true)) return std::unexpected(CalDavClientError(Kind::InvalidUrl, *problem));
    dav::DavRequest request;
    request.method = "REPORT";
    request.url = std::string(url);
    request.credentials = dav::BasicCredentials{std::string(user), password};
    request.headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.body = std::string(kCalendarQueryBody);
    request.body_wanted = dav::BodyWanted::Always;
    auto response = dav::send_dav_request(request, settings);
    if (!response) {
        const Kind kind = response.error().kind == dav::DavFailure::Kind::Body ? Kind::NotUtf8 : Kind::Http;
        return std::unexpected(CalDavClientError(kind, response.error().text));
    }
    if (!dav::is_success(response->status)) {
        return std::unexpected(CalDavClientError::status_error(
            response->status, truncate_at_char_boundary(response->body, kListingRefusalBytes)));
    }
    std::vector<CalendarEvent> events = events_of_multistatus(response->body);
    keep_events_in_window(events, start, end);
    return events;
}

}  // namespace ondrel::mail::calendar
