#include "mail/calendar/ical_text.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/utilities.hpp"

namespace ondrel::mail::calendar {

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// vCard and iCalendar share the TEXT escapes.
std::string unescape_text_value(std::string_view value) { return unescape_vcard_value(value); }

std::string escape_ical_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> tzid_parameter(std::string_view name_and_params) {
    std::size_t start = 0;
    while (start <= name_and_params.size()) {
        const std::size_t semi = name_and_params.find(';', start);
        const std::size_t end = semi == std::string_view::npos ? name_and_params.size() : semi;
        const std::string_view piece = text::trim(name_and_params.substr(start, end - start));
        start = end + 1;
        if (piece.size() < 5 || !(piece.starts_with("TZID=") || piece.starts_with("tzid="))) continue;
        std::string_view zone = text::trim(piece.substr(5));
        while (!zone.empty() && zone.front() == '"') zone.remove_prefix(1);
        while (!zone.empty() && zone.back() == '"') zone.remove_suffix(1);
        if (zone.empty() || text::equals_ignoring_ascii_case(zone, "UTC")) return std::nullopt;
        return std::string(zone);
    }
    return std::nullopt;
}

std::string fold_content_line(std::string_view line) {
    if (line.size() < 76) return std::string(line);
    std::string out;
    out.reserve(line.size() + 3 * (line.size() / 75 + 1));
    const auto continues = [&](std::size_t at) {
        return at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80;
    };
    std::size_t pos = 0;
    bool first = true;
    while (pos < line.size()) {
        const std::size_t limit = first ? 75 : 74;
        std::size_t cut = std::min(line.size(), pos + limit);
        while (cut > pos && continues(cut)) --cut;
        if (cut == pos) {  // one character longer than the room: keep it whole
            cut = std::min(line.size(), pos + limit);
            while (continues(cut)) ++cut;
        }
        if (!first) out += "\r\n ";
        out.append(line.substr(pos, cut - pos));
        pos = cut;
        first = false;
    }
    return out;
}

}  // namespace ondrel::mail::calendar
