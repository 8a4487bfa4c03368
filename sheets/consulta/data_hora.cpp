#include "sheets/consulta/data_hora.hpp"

#include "core/time/civil.hpp"

#include <cstdint>

namespace ondrel::sheets::consulta {
namespace {

struct Cursor {
    std::string_view s;
    std::size_t i = 0;

    bool eat(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // 1..max_digits decimal digits.
    std::optional<std::int64_t> number(std::size_t max_digits) {
        std::int64_t v = 0;
        std::size_t n = 0;
        while (i < s.size() && n < max_digits && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        if (n == 0) return std::nullopt;
        return v;
    }
    bool done() const { return i == s.size(); }
};

struct Parsed {
    time::CivilDate date;
    std::int64_t seconds = 0;
};

std::optional<time::CivilDate> read_date(Cursor& c) {
    bool negative = false;
    if (c.eat('-')) {
        negative = true;
    } else {
        c.eat('+');
    }
    const auto year = c.number(9);
    if (!year || !c.eat('-')) return std::nullopt;
    const auto month = c.number(2);
    if (!month || !c.eat('-')) return std::nullopt;
    const auto day = c.number(2);
    if (!day) return std::nullopt;
    time::CivilDate date{static_cast<std::int32_t>(negative ? -*year : *year), static_cast<std::uint32_t>(*month),
                         static_cast<std::uint32_t>(*day)};
    if (!time::is_valid_date(date)) return std::nullopt;
    return date;
}

// The three accepted forms, each matched against the whole text.
std::optional<Parsed> read(std::string_view text) {
    Cursor c{text};
    const auto date = read_date(c);
    if (!date) return std::nullopt;
    if (c.done()) return Parsed{*date, 0};
    if (!c.eat('T')) return std::nullopt;
    const auto hour = c.number(2);
    if (!hour || *hour > 23 || !c.eat(':')) return std::nullopt;
    const auto minute = c.number(2);
    if (!minute || *minute > 59) return std::nullopt;
    std::int64_t second = 0;
    if (!c.done()) {
        if (!c.eat(':')) return std::nullopt;
        const auto s = c.number(2);
        if (!s || *s > 59) return std::nullopt;
        second = *s;
        if (c.eat('.')) {
            std::size_t digits = 0;
            while (c.i < text.size() && text[c.i] >= '0' && text[c.i] <= '9') ++c.i, ++digits;
            if (digits == 0 || digits > 9) return std::nullopt;
        }
    }
    if (!c.done()) return std::nullopt;
    return Parsed{*date, *hour * 3600 + *minute * 60 + second};
}

}  // namespace

std::optional<double> parse_iso_datetime(std::string_view text, bool date1904) {
    while (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    const auto parsed = read(text);
    if (!parsed) return std::nullopt;
    const std::int64_t days = time::days_from_civil(parsed->date);
    std::int64_t epoch = 0;
    if (date1904) {
        epoch = time::days_from_civil({1904, 1, 1});
    } else if (parsed->date < time::CivilDate{1900, 3, 1}) {
        epoch = time::days_from_civil({1899, 12, 31});
    } else {
        epoch = time::days_from_civil({1899, 12, 30});
    }
    return static_cast<double>(days - epoch) + static_cast<double>(parsed->seconds) / 86400.0;
}

}  // namespace ondrel::sheets::consulta
