#include "core/time/format.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

namespace ondrel::time {
namespace {

void append_year(std::string& out, std::int32_t year) {
    if (year >= 0 && year <= 9999) {
        const char digits[4] = {static_cast<char>('0' + year / 1000), static_cast<char>('0' + year / 100 % 10),
                                static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10)};
        out.append(digits, 4);
    } else {
        fmt::format_to(std::back_inserter(out), "{:+05}", year);
    }
}

void append_two(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

void append_fraction(std::string& out, std::uint32_t nanos, Fraction fraction) {
    int digits = 0;
    switch (fraction) {
        case Fraction::None: digits = 0; break;
        case Fraction::Millis: digits = 3; break;
        case Fraction::Micros: digits = 6; break;
        case Fraction::Nanos: digits = 9; break;
        case Fraction::Auto:
            digits = nanos == 0 ? 0 : nanos % 1'000'000 == 0 ? 3 : nanos % 1'000 == 0 ? 6 : 9;
            break;
    }
    if (digits == 0) return;
    char buffer[10];
    std::uint32_t rest = nanos;
    for (int i = 8; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    out.push_back('.');
    out.append(buffer, static_cast<std::size_t>(digits));
}

// A cursor over the text being parsed; every read checks the bounds first.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }
    std::optional<char> peek() const {
        if (at_end()) return std::nullopt;
        return text_[pos_];
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    // Exactly n decimal digits.
    std::optional<std::uint32_t> digits(std::size_t n) {
        if (text_.size() - pos_ < n) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        pos_ += n;
        return value;
    }
    // A year: four digits, or a sign followed by four to six digits.
    std::optional<std::int32_t> year() {
        int sign = 0;
        if (take('+')) sign = 1;
        else if (take('-')) sign = -1;
        if (sign == 0) {
            auto value = digits(4);
            if (!value) return std::nullopt;
            return static_cast<std::int32_t>(*value);
        }
        std::size_t start = pos_;
        std::int64_t value = 0;
        while (!at_end() && pos_ - start < 6 && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (pos_ - start < 4) return std::nullopt;
        return static_cast<std::int32_t>(sign * value);
    }
    // Fraction digits after the point: at least one; beyond nine they are read and dropped.
    std::optional<std::uint32_t> fraction() {
        std::uint32_t nanos = 0;
        std::size_t count = 0;
        while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
            ++count;
            ++pos_;
        }
        if (count == 0) return std::nullopt;
        for (std::size_t i = count; i < 9; ++i) nanos *= 10;
        return nanos;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::unexpected<TextError> bad_time(std::string_view text) {
    return fail(fmt::format("data/hora inválida: \"{}\"", text));
}

// Builds the instant, allowing second 60 (a leap second counts as the first second of the next
// minute) and an offset from UTC in seconds to subtract.
std::optional<UtcTime> to_instant(CivilDateTime civil, std::int64_t offset_seconds) {
    const bool leap_second = civil.second == 60;
    if (leap_second) civil.second = 59;
    auto time = from_civil(civil);
    if (!time) return std::nullopt;
    time->seconds += (leap_second ? 1 : 0) - offset_seconds;
    return time;
}

}  // namespace

std::string format_rfc3339(UtcTime time, Fraction fraction, Zone zone) {
    std::string out;
    out.reserve(36);
    append_rfc3339(out, time, fraction, zone);
    return out;
}

void append_rfc3339(std::string& out, UtcTime time, Fraction fraction, Zone zone) {
    const CivilDateTime civil = to_civil(time);
    append_year(out, civil.date.year);
    out.push_back('-');
    append_two(out, civil.date.month);
    out.push_back('-');
    append_two(out, civil.date.day);
    out.push_back('T');
    append_two(out, civil.hour);
    out.push_back(':');
    append_two(out, civil.minute);
    out.push_back(':');
    append_two(out, civil.second);
    append_fraction(out, civil.nanos, fraction);
    out.append(zone == Zone::Z ? "Z" : "+00:00");
}

Result<UtcTime, TextError> parse_rfc3339(std::string_view text) {
    Reader in(text);
    CivilDateTime civil;
    auto year = in.year();
    if (!year) return bad_time(text);
    civil.date.year = *year;
    auto month = in.take('-') ? in.digits(2) : std::nullopt;
    auto day = month && in.take('-') ? in.digits(2) : std::nullopt;
    if (!day) return bad_time(text);
    civil.date.month = *month;
    civil.date.day = *day;
    if (!in.take('T') && !in.take('t') && !in.take(' ')) return bad_time(text);
    auto hour = in.digits(2);
    auto minute = hour && in.take(':') ? in.digits(2) : std::nullopt;
    auto second = minute && in.take(':') ? in.digits(2) : std::nullopt;
    if (!second) return bad_time(text);
    civil.hour = *hour;
    civil.minute = *minute;
    civil.second = *second;
    if (in.take('.')) {
        auto nanos = in.fraction();
        if (!nanos) return bad_time(text);
        civil.nanos = *nanos;
    }
    std::int64_t offset = 0;
    if (!in.take('Z') && !in.take('z')) {
        int sign = in.take('+') ? 1 : in.take('-') ? -1 : 0;
        auto hours = sign != 0 ? in.digits(2) : std::nullopt;
        auto minutes = hours && in.take(':') ? in.digits(2) : std::nullopt;
        if (!minutes || *hours > 23 || *minutes > 59) return bad_time(text);
        offset = sign * (std::int64_t{*hours} * 3600 + std::int64_t{*minutes} * 60);
    }
    if (!in.at_end() || civil.second > 60) return bad_time(text);
    auto time = to_instant(civil, offset);
    if (!time) return bad_time(text);
    return *time;
}

std::string format_utc(UtcTime time, std::string_view pattern) {
    const CivilDateTime civil = to_civil(time);
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        switch (pattern[++i]) {
            case 'Y': append_year(out, civil.date.year); break;
            case 'm': append_two(out, civil.date.month); break;
            case 'd': append_two(out, civil.date.day); break;
            case 'H': append_two(out, civil.hour); break;
            case 'M': append_two(out, civil.minute); break;
            case 'S': append_two(out, civil.second); break;
            case '%': out.push_back('%'); break;
            default:
                out.push_back('%');
                out.push_back(pattern[i]);
        }
    }
    return out;
}

Result<UtcTime, TextError> parse_utc(std::string_view text, std::string_view pattern) {
    Reader in(text);
    CivilDateTime civil;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            if (!in.take(pattern[i])) return bad_time(text);
            continue;
        }
        const char directive = pattern[++i];
        if (directive == 'Y') {
            auto year = in.year();
            if (!year) return bad_time(text);
            civil.date.year = *year;
            continue;
        }
        if (directive == '%') {
            if (!in.take('%')) return bad_time(text);
            continue;
        }
        auto value = in.digits(2);
        if (!value) return bad_time(text);
        switch (directive) {
            case 'm': civil.date.month = *value; break;
            case 'd': civil.date.day = *value; break;
            case 'H': civil.hour = *value; break;
            case 'M': civil.minute = *value; break;
            case 'S': civil.second = *value; break;
            default: return bad_time(text);
        }
    }
    if (!in.at_end() || civil.second > 60) return bad_time(text);
    auto time = to_instant(civil, 0);
    if (!time) return bad_time(text);
    return *time;
}

}  // namespace ondrel::time
