#include <array>

#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "mail/calendar/event.hpp"
#include "mail/calendar/ical_text.hpp"

namespace ondrel::mail::calendar {
namespace {
constexpr std::array<std::string_view, 4> kPartStatNames = {"ACCEPTED", "TENTATIVE", "DECLINED", "NEEDS-ACTION"};
}

std::string_view partstat_name(PartStat status) { return kPartStatNames[static_cast<std::size_t>(status)]; }

std::optional<PartStat> parse_partstat(std::string_view value) {
    const std::string upper = text::to_upper(value);
    for (std::size_t i = 0; i < kPartStatNames.size(); ++i) {
        if (kPartStatNames[i] == upper) return static_cast<PartStat>(i);
    }
    return std::nullopt;
}

std::optional<Attendee> parse_attendee_line(std::string_view line) {
    line = text::trim(line);
    if (line.starts_with("ATTENDEE") || line.starts_with("attendee")) line.remove_prefix(8);
    const std::size_t marker = ascii_upper(line).find(":MAILTO:");
    if (marker == std::string::npos) return std::nullopt;
    Attendee attendee;
    attendee.email = text::to_lower(text::trim(line.substr(marker + 8)));
    if (attendee.email.empty()) return std::nullopt;
    std::string_view params = line.substr(0, marker);
    while (!params.empty() && params.front() == ';') params.remove_prefix(1);
    std::size_t start = 0;
    while (start <= params.size()) {
        const std::size_t semi = params.find(';', start);
        const std::size_t end = semi == std::string_view::npos ? params.size() : semi;
        const std::string_view piece = text::trim(params.substr(start, end - start));
        start = end + 1;
        const std::size_t eq = piece.find('=');
        if (piece.empty() || eq == std::string_view::npos) continue;
        const std::string name = ascii_upper(text::trim(piece.substr(0, eq)));
        std::string_view value = text::trim(piece.substr(eq + 1));
        if (name == "CN") {
            while (!value.empty() && value.front() == '"') value.remove_prefix(1);
            while (!value.empty() && value.back() == '"') value.remove_suffix(1);
            attendee.cn = std::string(value);
        } else if (name == "ROLE") {
            attendee.role = std::string(value);
        } else if (name == "PARTSTAT") {
            if (const auto status = parse_partstat(value)) attendee.partstat = *status;
        }
    }
    return attendee;
}

}  // namespace ondrel::mail::calendar
