#include "mail/calendar/ical_reader.hpp"

#include <array>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/calendar/ical_text.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr std::string_view kReaderLogTarget = "ondrel_mail::caldav";

struct FixedZone {
    std::string_view name;
    std::int32_t offset;
};
constexpr std::array<FixedZone, 17> kFixedZones = {{
    {"UTC", 0},
    {"GMT", 0},
    {"Etc/UTC", 0},
    {"Etc/GMT", 0},
    {"America/Sao_Paulo", -10800},
    {"America/Fortaleza", -10800},
    {"America/Recife", -10800},
    {"America/Bahia", -10800},
    {"America/Belem", -10800},
    {"America/Montevideo", -10800},
    {"America/Argentina/Buenos_Aires", -10800},
    {"America/Manaus", -14400},
    {"America/Cuiaba", -14400},
    {"America/La_Paz", -14400},
    {"America/Caracas", -14400},
    {"America/Noronha", -7200},
    {"America/Rio_Branco", -18000},
}};

std::optional<time::UtcTime> parse_pattern(std::string_view text, std::string_view pattern) {
    auto parsed = time::parse_utc(text, pattern);
    if (!parsed) return std::nullopt;
    return *parsed;
}

bool eight_digits(std::string_view text) {
    if (text.size() != 8) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

time::UtcTime shift(time::UtcTime t, std::int64_t seconds) {
    t.seconds += seconds;
    return t;
}

// Calls fn(line) for each LF-separated line with one CR before the LF removed and trimmed.
template <class Fn>
void for_each_trimmed_line(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (!fn(text::trim(line))) return;
    }
}

std::optional<std::int32_t> parse_utc_offset(std::string_view text) {
    if (text.size() < 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    std::int32_t seconds = two(1) * 3600 + two(3) * 60;
    if (text.size() >= 7) seconds += two(5);
    return text[0] == '-' ? -seconds : seconds;
}

std::optional<std::int32_t> offset_from_vtimezone(std::string_view zone, std::string_view vtimezone,
                                                  time::UtcTime local) {
    bool zone_matches = false;
    for_each_trimmed_line(vtimezone, [&](std::string_view line) {
        if (!line.starts_with("TZID:") && !line.starts_with("tzid:")) return true;
        zone_matches = text::trim(line.substr(5)) == zone;
        return false;
    });
    if (!zone_matches) return std::nullopt;

    struct Observance {
        std::optional<std::int32_t> offset;
        bool offset_invalid = false;
        std::optional<time::UtcTime> start;
    };
    std::optional<Observance> open;
    std::optional<std::int32_t> fallback;
    std::optional<std::pair<time::UtcTime, std::int32_t>> best;
    for_each_trimmed_line(vtimezone, [&](std::string_view line) {
        if (line.empty()) return true;
        const std::string upper = ascii_upper(line);
        if (upper == "BEGIN:STANDARD" || upper == "BEGIN:DAYLIGHT") {
            open = Observance{};
        } else if (!open) {
            return true;
        } else if (upper.starts_with("TZOFFSETTO:")) {
            open->offset = parse_utc_offset(text::trim(line.substr(11)));
            open->offset_invalid = !open->offset;
        } else if (upper.starts_with("DTSTART:") || upper.starts_with("DTSTART;")) {
            open->start = parse_pattern(text::trim(line.substr(line.find(':') + 1)), "%Y%m%dT%H%M%S");
        } else if (upper == "END:STANDARD" || upper == "END:DAYLIGHT") {
            if (open->offset && !open->offset_invalid) {
                if (!fallback) fallback = open->offset;
                if (open->start && *open->start <= local && (!best || *open->start > best->first)) {
                    best = std::pair{*open->start, *open->offset};
                }
            }
            open.reset();
        }
        return true;
    });
    if (best) return best->second;
    return fallback;
}

struct EventBuilder {
    CalendarEvent event;
    bool has_uid = false;
    bool has_start = false;
    int depth = 0;
};

void read_property(EventBuilder& builder, std::string_view raw) {
    CalendarEvent& event = builder.event;
    const std::size_t colon = raw.find(':');
    if (colon == std::string_view::npos) {
        event.raw_lines.emplace_back(raw);
        return;
    }
    const std::string_view name_and_params = raw.substr(0, colon);
    const std::string name = ascii_upper(text::trim(name_and_params.substr(0, name_and_params.find(';'))));
    const std::string_view value = raw.substr(colon + 1);
    const std::optional<std::string_view> vtimezone =
        event.vtimezone ? std::optional<std::string_view>(*event.vtimezone) : std::nullopt;

    if (name == "UID") {
        event.uid = std::string(value);
        builder.has_uid = true;
    } else if (name == "SUMMARY") {
        event.summary = unescape_text_value(value);
    } else if (name == "DESCRIPTION") {
        event.description = unescape_text_value(value);
    } else if (name == "LOCATION") {
        event.location = unescape_text_value(value);
    } else if (name == "CLASS") {
        event.class_ = std::string(text::trim(value));
    } else if (name == "TRANSP") {
        event.transp = std::string(text::trim(value));
    } else if (name == "STATUS") {
        event.status = std::string(text::trim(value));
    } else if (name == "DTSTART") {
        if (const auto parsed = parse_date_value(name_and_params, value, vtimezone)) {
            event.start = parsed->first;
            event.all_day = parsed->second;
            builder.has_start = true;
        }
        event.start_tzid = tzid_parameter(name_and_params);
    } else if (name == "DTEND") {
        if (const auto parsed = parse_date_value(name_and_params, value, vtimezone)) event.end = parsed->first;
        event.end_tzid = tzid_parameter(name_and_params);
    } else if (name == "RECURRENCE-ID") {
        if (const auto parsed = parse_date_value(name_and_params, value, vtimezone)) {
            event.recurrence_id = parsed->first;
            event.recurrence_id_tzid = tzid_parameter(name_and_params);
        } else {
            event.raw_lines.emplace_back(raw);
        }
    } else if (name == "EXDATE") {
        bool any = false;
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t comma = value.find(',', start);
            const std::size_t end = comma == std::string_view::npos ? value.size() : comma;
            const std::string_view piece = text::trim(value.substr(start, end - start));
            start = end + 1;
            if (piece.empty()) continue;
            if (const auto parsed = parse_date_value(name_and_params, piece, std::nullopt)) {
                event.exdates.push_back(parsed->first);
                any = true;
            }
        }
        if (!any) event.raw_lines.emplace_back(raw);
    } else if (name == "RRULE") {
        auto rule = parse_rrule(value);
        if (rule) {
            event.recurrence = std::move(*rule);
        } else {
            log::debug(kReaderLogTarget, "RRULE inválido — ignorado", {{"error", rule.error().message()}, {"raw", value}});
        }
    } else if (name == "ATTENDEE") {
        if (auto attendee = parse_attendee_line(raw)) event.attendees.push_back(std::move(*attendee));
    } else if (name == "ORGANIZER") {
        const std::string renamed = "ATTENDEE" + std::string(raw.substr(std::min<std::size_t>(9, raw.size())));
        if (auto organizer = parse_attendee_line(renamed)) event.organizer = std::move(*organizer);
    } else {
        event.raw_lines.emplace_back(raw);
    }
}

std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view piece = text.substr(start, end - start);
        while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        start = end + 1;
        if (!lines.empty() && !piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) {
            lines.back().append(piece.substr(1));
        } else {
            lines.emplace_back(piece);
        }
    }
    return lines;
}

}  // namespace

std::optional<std::int32_t> resolve_zone_offset(std::string_view zone, std::optional<std::string_view> vtimezone,
                                                time::UtcTime local) {
    if (vtimezone) {
        if (const auto offset = offset_from_vtimezone(zone, *vtimezone, local)) return offset;
    }
    for (const FixedZone& fixed : kFixedZones) {
        if (fixed.name == zone) return fixed.offset;
    }
    return std::nullopt;
}

std::optional<std::pair<time::UtcTime, bool>> parse_date_value(std::string_view name_and_params,
                                                               std::string_view value,
                                                               std::optional<std::string_view> vtimezone) {
    value = text::trim(value);
    const std::string params = ascii_upper(name_and_params);
    const bool is_date =
        params.find("VALUE=DATE") != std::string::npos && params.find("VALUE=DATE-TIME") == std::string::npos;
    if (is_date || eight_digits(value)) {
        const auto date = parse_pattern(value, "%Y%m%d");
        if (!date) return std::nullopt;
        return std::pair{*date, true};
    }
    if (!value.empty() && value.back() == 'Z') {
        const auto utc = parse_pattern(value.substr(0, value.size() - 1), "%Y%m%dT%H%M%S");
        if (!utc) return std::nullopt;
        return std::pair{*utc, false};
    }
    const auto local = parse_pattern(value, "%Y%m%dT%H%M%S");
    if (!local) return std::nullopt;
    if (const auto zone = tzid_parameter(name_and_params)) {
        if (const auto offset = resolve_zone_offset(*zone, vtimezone, *local)) {
            return std::pair{shift(*local, -*offset), false};
        }
    }
    return std::pair{*local, false};
}

std::vector<CalendarEvent> parse_ics_events(std::string_view text) {
    std::vector<CalendarEvent> events;
    std::optional<std::string> collecting;
    std::optional<std::string> last_vtimezone;
    std::optional<std::string> method;
    std::optional<EventBuilder> current;

    for (const std::string& line : unfold(text)) {
        const std::string_view raw = line;
        const std::string_view trimmed = text::trim(raw);
        const std::string upper = ascii_upper(trimmed);
        if (!current && !collecting) {
            if (trimmed.empty()) continue;
            if (upper.starts_with("METHOD:")) {
                const std::string value = ascii_upper(text::trim(trimmed.substr(7)));
                if (!value.empty()) method = value;
                continue;
            }
        }
        if (!current) {
            if (upper == "BEGIN:VTIMEZONE") {
                collecting = std::string(trimmed) + "\r\n";
                continue;
            }
            if (collecting) {
                collecting->append(trimmed);
                collecting->append("\r\n");
                if (upper == "END:VTIMEZONE") {
                    last_vtimezone = std::move(*collecting);
                    collecting.reset();
                }
                continue;
            }
        }
        if (upper == "END:VEVENT") {
            if (!current) continue;
            if (!current->has_uid || !current->has_start) {
                log::debug(kReaderLogTarget, "VEVENT incompleto (sem UID ou DTSTART) — pulando");
            } else {
                events.push_back(std::move(current->event));
            }
            current.reset();
            continue;
        }
        if (upper == "BEGIN:VEVENT") {
            current = EventBuilder{};
            current->event.vtimezone = last_vtimezone;
            current->event.method = method;
            continue;
        }
        if (!current) continue;
        if (upper.starts_with("BEGIN:")) {
            ++current->depth;
            current->event.raw_lines.emplace_back(raw);
            continue;
        }
        if (current->depth > 0) {
            if (upper.starts_with("END:")) --current->depth;
            current->event.raw_lines.emplace_back(raw);
            continue;
        }
        read_property(*current, raw);
    }
    return events;
}

}  // namespace ondrel::mail::calendar
