#include "mail/utilities.hpp"

#include <array>
#include <cctype>
#include <charconv>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::mail {

namespace {

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

}  // namespace

bool is_auth_failure(std::string_view error_text) {
    const std::string lower = text::ascii_lower(error_text);
    for (std::string_view transient : {"[unavailable]", "[limit]", "[inuse]", "[serverbug]"}) {
        if (contains(lower, transient)) return false;
    }
    for (std::string_view marker :
         {"[authenticationfailed]", "authentication failed", "login failed", "invalid credentials", "bad credentials"}) {
        if (contains(lower, marker)) return true;
    }
    if (lower.starts_with("bad ") || lower.starts_with("no ")) return true;
    return contains(lower, ": bad ") || contains(lower, ": no ");
}

MailError login_failure(const imap::ImapError& error) {
    std::string description = error.description();
    if (is_auth_failure(description)) return MailError::AuthRejected{std::move(description)};
    return MailError::Imap{error};
}

std::string folder_display_name(std::string_view imap_name) {
    struct Row {
        std::string_view name;
        std::string_view shown;
    };
    static constexpr std::array<Row, 18> table = {{
        {"INBOX", "Caixa de Entrada"},
        {"Sent", "Enviados"},
        {"Sent Items", "Enviados"},
        {"[Gmail]/Sent Mail", "Enviados"},
        {"Drafts", "Rascunhos"},
        {"[Gmail]/Drafts", "Rascunhos"},
        {"Trash", "Lixeira"},
        {"Deleted", "Lixeira"},
        {"Deleted Items", "Lixeira"},
        {"[Gmail]/Trash", "Lixeira"},
        {"Junk", "Spam"},
        {"Spam", "Spam"},
        {"Junk E-mail", "Spam"},
        {"[Gmail]/Spam", "Spam"},
        {"[Gmail]/Starred", "Com estrela"},
        {"[Gmail]/All Mail", "Todos os Emails"},
        {"[Gmail]/Important", "Importantes"},
        {"", ""},
    }};
    for (const Row& row : table) {
        if (!row.name.empty() && row.name == imap_name) return std::string(row.shown);
    }
    return std::string(imap_name);
}

std::optional<std::string> header_value(std::string_view raw, std::string_view name) {
    std::string_view block = raw;
    if (const auto crlf = raw.find("\r\n\r\n"); crlf != std::string_view::npos) {
        block = raw.substr(0, crlf + 2);
    } else if (const auto lf = raw.find("\n\n"); lf != std::string_view::npos) {
        block = raw.substr(0, lf + 1);
    }
    const std::string text = text::to_utf8_lossy(block);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos || !text::equals_ignoring_ascii_case(lines[i].substr(0, colon), name)) continue;
        std::string value(text::trim(lines[i].substr(colon + 1)));
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const std::string_view next = lines[j];
            if (next.empty() || (next.front() != ' ' && next.front() != '\t')) break;
            value += ' ';
            value += text::trim(next);
        }
        std::string trimmed(text::trim(value));
        if (trimmed.empty()) return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

std::vector<std::string> collect_addresses(const AddressHeader& header) {
    std::vector<std::string> out;
    auto take = [&](const HeaderAddress& a) {
        if (!a.email) return;
        std::string address(text::trim(*a.email));
        if (address.empty()) return;
        for (const auto& seen : out) {
            if (text::equals_ignoring_ascii_case(seen, address)) return;
        }
        out.push_back(std::move(address));
    };
    if (const auto* plain = std::get_if<std::vector<HeaderAddress>>(&header)) {
        for (const auto& a : *plain) take(a);
    } else {
        for (const auto& group : std::get<std::vector<HeaderGroup>>(header)) {
            for (const auto& a : group.members) take(a);
        }
    }
    return out;
}

std::string envelope_address(const imap::EnvelopeAddress& address) {
    return text::to_utf8_lossy(address.mailbox.value_or("")) + "@" + text::to_utf8_lossy(address.host.value_or(""));
}

std::string envelope_display_address(const imap::EnvelopeAddress& address) {
    std::string plain = envelope_address(address);
    if (!address.name) return plain;
    std::string name = text::to_utf8_lossy(*address.name);
    if (text::trim(name).empty()) return plain;
    return name + " <" + plain + ">";
}

namespace {

// The pieces of an RFC 2822 date-time, read left to right.
class DateReader {
public:
    explicit DateReader(std::string_view s) : s_(s) {}
    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
    }
    std::string_view word() {
        const auto start = pos_;
        while (pos_ < s_.size() && ((s_[pos_] >= 'a' && s_[pos_] <= 'z') || (s_[pos_] >= 'A' && s_[pos_] <= 'Z'))) ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // 1 to `max_digits` digits.
    std::optional<int> number(std::size_t min_digits, std::size_t max_digits) {
        const auto start = pos_;
        while (pos_ < s_.size() && pos_ - start < max_digits && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        if (pos_ - start < min_digits) return std::nullopt;
        if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') return std::nullopt;
        int n = 0;
        std::from_chars(s_.data() + start, s_.data() + pos_, n);
        return n;
    }
    bool eat(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool done() const { return pos_ >= s_.size(); }
    std::size_t digits_of_last(std::size_t start) const { return pos_ - start; }
    std::size_t position() const { return pos_; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

std::optional<int> month_number(std::string_view name) {
    static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (text::equals_ignoring_ascii_case(name, months[i])) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

bool is_weekday(std::string_view name) {
    for (std::string_view d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}) {
        if (text::equals_ignoring_ascii_case(name, d)) return true;
    }
    return false;
}

// Obsolete zone names (RFC 2822 section 4.3); military letters other than Z mean "unknown", -0000.
std::optional<int> named_zone_minutes(std::string_view name) {
    struct Zone {
        std::string_view name;
        int minutes;
    };
    static constexpr std::array<Zone, 10> zones = {{{"ut", 0},
                                                    {"gmt", 0},
                                                    {"est", -300},
                                                    {"edt", -240},
                                                    {"cst", -360},
                                                    {"cdt", -300},
                                                    {"mst", -420},
                                                    {"mdt", -360},
                                                    {"pst", -480},
                                                    {"pdt", -420}}};
    for (const Zone& z : zones) {
        if (text::equals_ignoring_ascii_case(name, z.name)) return z.minutes;
    }
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z' && name[0] != 'j') || (name[0] >= 'A' && name[0] <= 'Z' && name[0] != 'J'))) {
        return 0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ZonedTime> parse_envelope_date(std::string_view raw) {
    DateReader r(text::trim(raw));
    r.skip_space();
    // Optional day of the week and comma.
    if (std::isalpha(static_cast<unsigned char>(r.peek()))) {
        if (!is_weekday(r.word())) return std::nullopt;
        r.skip_space();
        if (!r.eat(',')) return std::nullopt;
        r.skip_space();
    }
    const auto day = r.number(1, 2);
    if (!day) return std::nullopt;
    r.skip_space();
    const auto month = month_number(r.word());
    if (!month) return std::nullopt;
    r.skip_space();
    const auto year_start = r.position();
    auto year = r.number(2, 4);
    if (!year) return std::nullopt;
    const auto year_digits = r.digits_of_last(year_start);
    if (year_digits == 2) *year += *year < 50 ? 2000 : 1900;
    if (year_digits == 3) *year += 1900;
    r.skip_space();
    const auto hour = r.number(2, 2);
    if (!hour || !r.eat(':')) return std::nullopt;
    const auto minute = r.number(2, 2);
    if (!minute) return std::nullopt;
    int second = 0;
    if (r.eat(':')) {
        const auto s = r.number(2, 2);
        if (!s) return std::nullopt;
        second = *s;
    }
    r.skip_space();
    int offset_minutes = 0;
    if (r.peek() == '+' || r.peek() == '-') {
        const bool negative = r.peek() == '-';
        r.eat(r.peek());
        const auto zone = r.number(4, 4);
        if (!zone) return std::nullopt;
        const int hours = *zone / 100;
        const int minutes = *zone % 100;
        if (minutes > 59 || hours >= 24) return std::nullopt;
        offset_minutes = (negative ? -1 : 1) * (hours * 60 + minutes);
    } else {
        const auto named = named_zone_minutes(r.word());
        if (!named) return std::nullopt;
        offset_minutes = *named;
    }
    r.skip_space();
    // A trailing comment such as "(UTC)" or "(PDT)" is common in the wild.
    if (r.eat('(')) {
        while (!r.done() && r.peek() != ')') r.eat(r.peek());
        if (!r.eat(')')) return std::nullopt;
        r.skip_space();
    }
    if (!r.done()) return std::nullopt;
    if (*hour > 23 || *minute > 59 || second > 60) return std::nullopt;
    const time::CivilDate date{*year, static_cast<std::uint32_t>(*month), static_cast<std::uint32_t>(*day)};
    if (!time::is_valid_date(date)) return std::nullopt;
    // A leap second is read as the last second of its minute.
    const time::CivilDateTime local{date, static_cast<std::uint32_t>(*hour), static_cast<std::uint32_t>(*minute),
                                    static_cast<std::uint32_t>(second == 60 ? 59 : second), 0};
    auto local_instant = time::from_civil(local);
    if (!local_instant) return std::nullopt;
    ZonedTime out;
    out.offset_seconds = offset_minutes * 60;
    out.utc = time::UtcTime{local_instant->seconds - out.offset_seconds, 0};
    return out;
}

std::string unescape_vcard_value(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        const char next = text[++i];
        switch (next) {
            case ',': out.push_back(','); break;
            case ';': out.push_back(';'); break;
            case 'n':
            case 'N': out.push_back('\n'); break;
            case '\\': out.push_back('\\'); break;
            default:
                out.push_back('\\');
                out.push_back(next);
        }
    }
    return out;
}

std::vector<std::string> split_structured_value(std::string_view value) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = value.find(';', start);
        const auto piece = value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string component = unescape_vcard_value(text::trim(piece));
        if (!component.empty()) out.push_back(std::move(component));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace ondrel::mail
