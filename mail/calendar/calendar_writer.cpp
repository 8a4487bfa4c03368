#include "mail/calendar/calendar_writer.hpp"

#include "mail/calendar/calendar_files.hpp"
#include "mail/calendar/dav_text.hpp"
#include "mail/calendar/ical_writer.hpp"

namespace ondrel::mail::calendar {

namespace {

constexpr std::size_t kWriteRefusalBytes = 200;
constexpr std::uint16_t kPreconditionFailed = 412;
constexpr std::uint16_t kNotFound = 404;

dav::DavRequest write_request(std::string method, std::string url, std::string_view user, const SecretText& password,
                              const std::optional<std::string>& etag) {
    dav::DavRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.credentials = dav::BasicCredentials{std::string(user), password};
    request.body_wanted = dav::BodyWanted::OnRefusal;
    if (etag) request.headers.emplace_back("If-Match", *etag);
    return request;
}

CalDavError refusal(const dav::DavResponse& response) {
    if (response.status == kPreconditionFailed) {
        return CalDavError(CalDavError::Kind::Status, std::string(kConflictText), response.status);
    }
    return CalDavError(CalDavError::Kind::Status, truncate_at_char_boundary(response.body, kWriteRefusalBytes),
                       response.status);
}

std::expected<dav::DavResponse, CalDavError> send(const dav::DavRequest& request, const dav::DavSettings& settings) {
    if (auto problem = dav::url_problem(request.url, true)) {
        return std::unexpected(CalDavError(CalDavError::Kind::InvalidUrl, *problem));
    }
    auto response = dav::send_dav_request(request, settings);
    if (!response) return std::unexpected(CalDavError(CalDavError::Kind::Http, response.error().text));
    return std::move(*response);
}

}  // namespace

std::expected<std::string, CalDavError> put_caldav_resource(std::string_view collection, std::string_view user,
                                                            const SecretText& password,
                                                            std::span<const CalendarEvent> events,
                                                            const std::optional<std::string>& etag,
                                                            const dav::DavSettings& settings) {
    if (events.empty()) {
        return std::unexpected(
            CalDavError(CalDavError::Kind::InvalidArgument, "put_caldav_resource: lista de eventos vazia"));
    }
    // The writer puts UIDs, addresses and names out unescaped: a line break would add lines of the
    // sender's choosing to the stored calendar.
    for (const CalendarEvent& event : events) {
        if (auto broken = event_line_break_error(event)) {
            return std::unexpected(CalDavError(CalDavError::Kind::InvalidArgument, *broken));
        }
    }
    dav::DavRequest request =
        write_request("PUT", dav::resource_url(collection, events.front().uid, ".ics"), user, password, etag);
    request.headers.emplace(request.headers.begin(), "Content-Type", "text/calendar; charset=utf-8");
    request.body = write_vcalendar(events);
    auto response = send(request, settings);
    if (!response) return std::unexpected(response.error());
    if (!dav::is_success(response->status)) return std::unexpected(refusal(*response));
    return std::move(response->etag);
}

std::expected<void, CalDavError> delete_caldav_resource(std::string_view collection, std::string_view user,
                                                        const SecretText& password, std::string_view uid,
                                                        const std::optional<std::string>& etag,
                                                        const dav::DavSettings& settings) {
    const dav::DavRequest request =
        write_request("DELETE", dav::resource_url(collection, uid, ".ics"), user, password, etag);
    auto response = send(request, settings);
    if (!response) return std::unexpected(response.error());
    if (dav::is_success(response->status) || response->status == kNotFound) return {};
    return std::unexpected(refusal(*response));
}

}  // namespace ondrel::mail::calendar
