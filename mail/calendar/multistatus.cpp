#include "mail/calendar/multistatus.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/calendar/dav_text.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr std::string_view kBegin = "BEGIN:VCALENDAR";
constexpr std::string_view kEnd = "END:VCALENDAR";

// The text of the last getetag element in the stretch, whatever its namespace prefix.
std::string etag_before(std::string_view stretch) {
    const std::string lower = text::ascii_lower(stretch);
    const std::string_view view = lower;
    const std::size_t closing_end = view.rfind("getetag>");
    if (closing_end == std::string_view::npos) return {};
    const std::size_t closing_start = view.substr(0, closing_end).rfind("</");
    if (closing_start == std::string_view::npos) return {};
    const std::size_t opening = view.substr(0, closing_start).rfind("getetag>");
    if (opening == std::string_view::npos) return {};
    const std::size_t value_start = opening + 8;
    if (closing_start < value_start) return {};
    return decode_entities(text::trim(stretch.substr(value_start, closing_start - value_start)));
}

}  // namespace

std::vector<CalendarResource> parse_calendar_multistatus(std::string_view body) {
    std::vector<CalendarResource> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t begin = body.find(kBegin, from);
        if (begin == std::string_view::npos) break;
        const std::size_t end = body.find(kEnd, begin);
        if (end == std::string_view::npos) break;
        const std::size_t after = end + kEnd.size();
        out.push_back({etag_before(body.substr(from, begin - from)), decode_entities(body.substr(begin, after - begin))});
        from = after;
    }
    return out;
}

std::string CalDavError::message() const {
    switch (kind_) {
        case Kind::Http: return "falha HTTP " + text_;
        case Kind::Status: return "CalDAV PUT respondeu " + std::to_string(status_) + ": " + text_;
        case Kind::InvalidUrl: return "URL CalDAV inválida: " + text_;
        case Kind::InvalidArgument: return "argumento inválido: " + text_;
    }
    return {};
}

}  // namespace ondrel::mail::calendar
