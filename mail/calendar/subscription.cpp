#include "mail/calendar/subscription.hpp"

#include "mail/calendar/dav_text.hpp"
#include "mail/calendar/ical_reader.hpp"

namespace ondrel::mail::calendar {

std::string CalendarFetchError::message() const {
    switch (kind_) {
        case Kind::InvalidUrl:
            return "URL de calendário inválida: use http(s):// ou webcal:// — recebido '" + text_ + "'";
        case Kind::Download: return "falha ao baixar o calendário: " + text_;
        case Kind::Status: return "o servidor retornou status " + std::to_string(status_) + " ao baixar o calendário";
    }
    return {};
}

std::expected<std::vector<CalendarEvent>, CalendarFetchError> fetch_calendar_subscription(
    std::string_view typed_url, const SubscriptionSettings& settings) {
    using Kind = CalendarFetchError::Kind;
    auto url = normalize_calendar_url(typed_url);
    if (!url) return std::unexpected(CalendarFetchError(Kind::InvalidUrl, url.error()));
    if (auto problem = dav::url_problem(*url, false)) return std::unexpected(CalendarFetchError(Kind::InvalidUrl, *problem));
    dav::DavRequest request;
    request.method = "GET";
    request.url = std::move(*url);
    request.headers = {{"Accept", "text/calendar, text/plain, */*"}};
    request.body_wanted = dav::BodyWanted::OnSuccess;
    request.max_redirects = settings.max_redirects;
    request.total_limit = settings.total;
    auto response = dav::send_dav_request(request, settings.http);
    if (!response) return std::unexpected(CalendarFetchError(Kind::Download, response.error().text));
    if (!dav::is_success(response->status)) return std::unexpected(CalendarFetchError(Kind::Status, {}, response->status));
    std::string_view text = response->body;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return parse_ics_events(text);
}

}  // namespace ondrel::mail::calendar
