// DAY (DIA), MONTH (MÊS), YEAR (ANO): parts of the date of a serial number; DATEVALUE
// (VALOR.DATA) and TIMEVALUE (VALOR.TEMPO): serials read from texts in a few fixed forms.
#include "core/text/utf8.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <array>
#include <optional>

namespace ondrel::sheets::formula::functions {
namespace {

// The fields a text form can hold. Unset fields stay at their defaults.
struct Fields {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t hour = 0;  // 0..23 after a 12-hour hour and its AM/PM marker are combined
    std::int64_t minute = 0;
    std::int64_t second = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads between `min` and `max` digits (greedy) at `pos`; false when fewer than `min` are there.
// Values beyond the 32-bit range are refused: no such year, month or hour exists.
bool read_digits(std::string_view s, std::size_t& pos, std::size_t min, std::size_t max, std::int64_t& out) {
    std::size_t n = 0;
    std::int64_t v = 0;
    while (pos + n < s.size() && n < max && is_digit(s[pos + n])) {
        v = v * 10 + (s[pos + n] - '0');
        if (v > INT32_MAX) return false;
        ++n;
    }
    if (n < min) return false;
    pos += n;
    out = v;
    return true;
}

// A year: one to four digits, or any number of digits after a sign.
bool read_year(std::string_view s, std::size_t& pos, std::int64_t& out) {
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const bool negative = s[pos] == '-';
        std::size_t p = pos + 1;
        if (!read_digits(s, p, 1, s.size(), out)) return false;
        if (negative) out = -out;
        pos = p;
        return true;
    }
    return read_digits(s, pos, 1, 4, out);
}

bool read_meridiem(std::string_view s, std::size_t& pos, Fields& f) {
    if (pos + 2 > s.size()) return false;
    const char a = static_cast<char>(s[pos] | 0x20);
    const char m = static_cast<char>(s[pos + 1] | 0x20);
    if ((a != 'a' && a != 'p') || m != 'm') return false;
    f.hour = f.hour % 12 + (a == 'p' ? 12 : 0);
    pos += 2;
    return true;
}

// The whole text in one form: %Y year, %m month, %d day, %H hour 0-99, %I hour 1-12, %M
// minute, %S second, %p AM or PM in either case; every other character must match exactly.
std::optional<Fields> parse_form(std::string_view s, std::string_view form) {
    Fields f;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] != '%') {
            if (pos >= s.size() || s[pos] != form[i]) return std::nullopt;
            ++pos;
            continue;
        }
        bool ok = false;
        switch (form[++i]) {
            case 'Y': ok = read_year(s, pos, f.year); break;
            case 'm': ok = read_digits(s, pos, 1, 2, f.month) && f.month >= 1 && f.month <= 12; break;
            case 'd': ok = read_digits(s, pos, 1, 2, f.day) && f.day >= 1 && f.day <= 31; break;
            case 'H': ok = read_digits(s, pos, 1, 2, f.hour); break;  // 24:00 and on wrap around
            case 'I': ok = read_digits(s, pos, 1, 2, f.hour) && f.hour >= 1 && f.hour <= 12; break;
            case 'M': ok = read_digits(s, pos, 1, 2, f.minute) && f.minute <= 59; break;
            case 'S': ok = read_digits(s, pos, 1, 2, f.second) && f.second <= 59; break;
            case 'p': ok = read_meridiem(s, pos, f); break;
            default: break;
        }
        if (!ok) return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    return f;
}

// Day-first forms come before the month-first one: 03/04/2024 is 3 April.
constexpr std::array<std::string_view, 5> kDateForms{"%Y-%m-%d", "%d/%m/%Y", "%d-%m-%Y", "%Y/%m/%d", "%m/%d/%Y"};
constexpr std::array<std::string_view, 4> kTimeForms{"%H:%M:%S", "%H:%M", "%I:%M:%S %p", "%I:%M %p"};

std::optional<CivilDate> parse_date_text(std::string_view s) {
    for (const std::string_view form : kDateForms) {
        const auto f = parse_form(s, form);
        if (!f || f->year < time::kMinYear || f->year > time::kMaxYear) continue;
        const CivilDate date{static_cast<std::int32_t>(f->year), static_cast<std::uint32_t>(f->month),
                             static_cast<std::uint32_t>(f->day)};
        if (time::is_valid_date(date)) return date;
    }
    return std::nullopt;
}

template <int (*Part)(const CivilDate&)>
EvalResult date_part(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto serial = arg_number(args, 0, ctx);
    if (!serial) return EvalValue::error(serial.error());
    const auto date = serial_to_date(*serial);
    if (!date) return EvalValue::error(date.error());
    return EvalValue::number(Part(*date));
}

int day_of(const CivilDate& d) { return static_cast<int>(d.day); }
int month_of(const CivilDate& d) { return static_cast<int>(d.month); }
int year_of(const CivilDate& d) { return d.year; }

EvalResult datevalue(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto text = arg_text_at(args, 0, ctx);
    if (!text) return EvalValue::error(text.error());
    const auto date = parse_date_text(text::trim(*text));
    if (!date) return EvalValue::error(ErrorValue::Value);
    const std::int64_t serial = date_to_serial(*date);
    if (serial < 1) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(static_cast<double>(serial));
}

EvalResult timevalue(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto text = arg_text_at(args, 0, ctx);
    if (!text) return EvalValue::error(text.error());
    const std::string_view s = text::trim(*text);
    for (const std::string_view form : kTimeForms) {
        if (const auto f = parse_form(s, form)) {
            // Whole days are dropped: "24:00" is midnight, "25:30" half past one.
            const std::int64_t seconds = (3600 * f->hour + 60 * f->minute + f->second) % 86400;
            return EvalValue::number(static_cast<double>(seconds) / 86400.0);
        }
    }
    return EvalValue::error(ErrorValue::Value);
}

constexpr FunctionEntry kEntries[] = {
    {"DAY", date_part<day_of>},
    {"MONTH", date_part<month_of>},
    {"YEAR", date_part<year_of>},
    {"DATEVALUE", datevalue},
    {"TIMEVALUE", timevalue},
};

}  // namespace

std::span<const FunctionEntry> date_serial() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
