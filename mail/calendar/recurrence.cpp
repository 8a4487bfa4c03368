#include "mail/calendar/recurrence.hpp"

#include <array>
#include <charconv>
#include <limits>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/calendar/ical_text.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr std::string_view kRecurrenceLogTarget = "ondrel_mail::recurrence";
constexpr std::array<std::string_view, 4> kFrequencyNames = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
constexpr std::array<std::string_view, 7> kWeekdayCodes = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Decimal with an optional "+" (and "-" when signed), leading zeros allowed; range-checked by
// from_chars, which refuses a value the type cannot hold.
template <class Int>
std::optional<Int> read_decimal(std::string_view text, bool allow_minus) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || (allow_minus && text.front() == '-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!all_digits(text)) return std::nullopt;
    using Wide = std::conditional_t<std::is_signed_v<Int>, std::int64_t, std::uint64_t>;
    Wide magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_signed_v<Int>) {
        const Wide value = negative ? -magnitude : magnitude;
        if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) return std::nullopt;
        return static_cast<Int>(value);
    } else {
        if (magnitude > std::numeric_limits<Int>::max()) return std::nullopt;
        return static_cast<Int>(magnitude);
    }
}

std::optional<time::UtcTime> read_until(std::string_view value) {
    if (!value.empty() && value.back() == 'Z') {
        auto parsed = time::parse_utc(value.substr(0, value.size() - 1), "%Y%m%dT%H%M%S");
        if (parsed) return *parsed;
        return std::nullopt;
    }
    if (value.size() == 8 && all_digits(value)) {
        auto parsed = time::parse_utc(value, "%Y%m%d");
        if (parsed) return *parsed;
    }
    return std::nullopt;
}

// Calls `item` for each trimmed, non-empty piece of a comma list; stops at the first error.
template <class Fn>
std::optional<RruleError> for_each_item(std::string_view list, Fn&& item) {
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view piece =
            text::trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty()) {
            if (auto error = item(piece)) return error;
        }
        if (comma == std::string_view::npos) return std::nullopt;
        start = comma + 1;
    }
}

template <class Int>
std::optional<RruleError> read_list(std::string_view value, std::vector<Int>& out, bool allow_minus, int low,
                                    int high, RruleError::Kind kind) {
    return for_each_item(value, [&](std::string_view item) -> std::optional<RruleError> {
        const auto number = read_decimal<Int>(item, allow_minus);
        if (!number || *number == 0 || *number < low || *number > high) return RruleError(kind, std::string(item));
        out.push_back(*number);
        return std::nullopt;
    });
}

std::optional<Weekday> weekday_from_code(std::string_view item) {
    if (item.size() < 2) return std::nullopt;
    const std::string code = ascii_upper(item.substr(item.size() - 2));
    for (std::size_t i = 0; i < kWeekdayCodes.size(); ++i) {
        if (kWeekdayCodes[i] == code) return static_cast<Weekday>(i);
    }
    return std::nullopt;
}

std::optional<RruleError> apply_part(Recurrence& rule, std::optional<Frequency>& freq, const std::string& key,
                                     std::string_view value) {
    using Kind = RruleError::Kind;
    if (key == "FREQ") {
        const std::string upper = ascii_upper(value);
        for (std::size_t i = 0; i < kFrequencyNames.size(); ++i) {
            if (kFrequencyNames[i] == upper) {
                freq = static_cast<Frequency>(i);
                return std::nullopt;
            }
        }
        return RruleError(Kind::UnknownFreq, upper);
    }
    if (key == "INTERVAL") {
        const auto n = read_decimal<std::uint32_t>(value, false);
        if (!n || *n == 0) return RruleError(Kind::InvalidInterval, std::string(value));
        rule.interval = *n;
        return std::nullopt;
    }
    if (key == "COUNT") {
        const auto n = read_decimal<std::uint32_t>(value, false);
        if (!n) return RruleError(Kind::InvalidCount, std::string(value));
        rule.count = *n;
        return std::nullopt;
    }
    if (key == "UNTIL") {
        const auto until = read_until(value);
        if (!until) return RruleError(Kind::InvalidUntil, std::string(value));
        rule.until = *until;
        return std::nullopt;
    }
    if (key == "BYDAY") {
        return for_each_item(value, [&](std::string_view item) -> std::optional<RruleError> {
            if (const auto day = weekday_from_code(item)) {
                rule.by_day.push_back(*day);
            } else {
                log::debug(kRecurrenceLogTarget, "BYDAY token desconhecido — ignorando", {{"token", item}});
            }
            return std::nullopt;
        });
    }
    if (key == "BYMONTH") return read_list(value, rule.by_month, false, 1, 12, Kind::InvalidByMonth);
    if (key == "BYMONTHDAY") return read_list(value, rule.by_month_day, true, -31, 31, Kind::InvalidByMonthDay);
    if (key == "BYSETPOS") return read_list(value, rule.by_set_pos, true, -366, 366, Kind::InvalidBySetPos);
    log::debug(kRecurrenceLogTarget, "RRULE token não-suportado — preservando verbatim", {{"token", key}});
    rule.raw_extra.push_back(key + "=" + std::string(value));
    return std::nullopt;
}

template <class Int>
void append_joined(std::string& out, std::string_view key, const std::vector<Int>& values) {
    if (values.empty()) return;
    out += ';';
    out += key;
    out += '=';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(static_cast<int>(values[i]));
    }
}

}  // namespace

std::string_view frequency_name(Frequency freq) { return kFrequencyNames[static_cast<std::size_t>(freq)]; }
std::string_view weekday_code(Weekday day) { return kWeekdayCodes[static_cast<std::size_t>(day)]; }

Result<Recurrence, RruleError> parse_rrule(std::string_view text) {
    text = text::trim(text);
    if (text.size() > 5 && text.starts_with("RRULE:")) text.remove_prefix(6);
    Recurrence rule;
    std::optional<Frequency> freq;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t semi = text.find(';', start);
        const std::size_t end = semi == std::string_view::npos ? text.size() : semi;
        const std::string_view piece = text::trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            log::debug(kRecurrenceLogTarget, "RRULE token sem '=' — ignorando", {{"token", piece}});
            continue;
        }
        const std::string key = ascii_upper(text::trim(piece.substr(0, eq)));
        if (auto error = apply_part(rule, freq, key, text::trim(piece.substr(eq + 1)))) {
            return std::unexpected(std::move(*error));
        }
    }
    if (!freq) return std::unexpected(RruleError(RruleError::Kind::MissingFreq));
    rule.freq = *freq;
    return rule;
}

std::string format_rrule(const Recurrence& rule) {
    std::string out = "FREQ=";
    out += frequency_name(rule.freq);
    if (rule.interval >= 2) out += ";INTERVAL=" + std::to_string(rule.interval);
    if (rule.count) out += ";COUNT=" + std::to_string(*rule.count);
    if (rule.until) out += ";UNTIL=" + time::format_utc(*rule.until, "%Y%m%dT%H%M%SZ");
    if (!rule.by_day.empty()) {
        out += ";BYDAY=";
        for (std::size_t i = 0; i < rule.by_day.size(); ++i) {
            if (i > 0) out += ',';
            out += weekday_code(rule.by_day[i]);
        }
    }
    append_joined(out, "BYMONTH", rule.by_month);
    append_joined(out, "BYMONTHDAY", rule.by_month_day);
    append_joined(out, "BYSETPOS", rule.by_set_pos);
    for (const std::string& extra : rule.raw_extra) {
        out += ';';
        out += extra;
    }
    return out;
}

}  // namespace ondrel::mail::calendar
