// Date arithmetic on serial numbers: DATEDIF (DATADIF), EOMONTH (FIMMES), WEEKDAY
// (DIA.DA.SEMANA), WEEKNUM (NUMSEMANA), WORKDAY (DIATRABALHO) and YEARFRAC (FRACAOANO).
#include "core/float.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/working_days.hpp"

#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

std::int32_t small_integer(double x) { return saturating_cast<std::int32_t>(x); }
std::int64_t day_number(double x) { return saturating_cast<std::int64_t>(x); }

EvalValue number(std::int64_t n) { return EvalValue::number(static_cast<double>(n)); }

// Reads the arguments present, up to the size of `out`, as numbers in order; the first failure
// is returned.
std::optional<ErrorValue> read_numbers(std::span<const Expr> args, const EvalContext& ctx, std::span<double> out) {
    for (std::size_t i = 0; i < out.size() && i < args.size(); ++i) {
        const auto n = arg_number(args, i, ctx);
        if (!n) return n.error();
        out[i] = *n;
    }
    return std::nullopt;
}

EvalResult datedif(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return EvalValue::error(ErrorValue::Value);
    double serials[2] = {};
    if (const auto e = read_numbers(args, ctx, serials)) return EvalValue::error(*e);
    const auto text = arg_text_at(args, 2, ctx);
    if (!text) return EvalValue::error(text.error());
    if (serials[0] > serials[1]) return EvalValue::error(ErrorValue::Num);
    const auto start = serial_to_date(serials[0]);
    if (!start) return EvalValue::error(start.error());
    const auto end = serial_to_date(serials[1]);
    if (!end) return EvalValue::error(end.error());
    const std::string unit = detail::ascii_upper_copy(*text);
    const std::int64_t y1 = start->year, m1 = start->month, d1 = start->day;
    const std::int64_t y2 = end->year, m2 = end->month, d2 = end->day;
    const std::int64_t late = d2 < d1 ? 1 : 0;
    if (unit == "Y") return number(y2 - y1 - (m1 == m2 ? late : (m2 < m1 ? 1 : 0)));
    if (unit == "M") return number((12 * y2 + m2) - (12 * y1 + m1) - late);
    if (unit == "D") return number(day_number(serials[1]) - day_number(serials[0]));
    if (unit == "YM") {
        const std::int64_t months = m2 - m1 - late;
        return number(months < 0 ? months + 12 : months);
    }
    if (unit == "MD") {
        const std::int64_t days = d2 - d1;
        if (days >= 0) return number(days);
        // The month before the end month; December of the same year when the end is in January.
        const std::uint32_t previous = m2 == 1 ? 12 : static_cast<std::uint32_t>(m2 - 1);
        return number(days + days_in_month(end->year, previous));
    }
    return EvalValue::error(ErrorValue::Num);
}

EvalResult eomonth(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    double in[2] = {};
    if (const auto e = read_numbers(args, ctx, in)) return EvalValue::error(*e);
    const auto start = serial_to_date(in[0]);
    if (!start) return EvalValue::error(start.error());
    auto target = shift_months(*start, small_integer(in[1]));
    if (!target) return EvalValue::error(ErrorValue::Num);
    target->day = days_in_month(target->year, target->month);
    const std::int64_t serial = date_to_serial(*target);
    if (serial < 1) return EvalValue::error(ErrorValue::Num);
    return number(serial);
}

EvalResult weekday(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    double in[2] = {0.0, 1.0};
    if (const auto e = read_numbers(args, ctx, in)) return EvalValue::error(*e);
    const std::int32_t type = small_integer(in[1]);
    const auto date = serial_to_date(in[0]);
    if (!date) return EvalValue::error(date.error());
    const unsigned w = weekday_from_monday(*date);  // Monday 0 ... Sunday 6
    switch (type) {
        case 1: return number(w == 6 ? 1 : w + 2);
        case 2: return number(w + 1);
        case 3: return number(w);
        default: break;
    }
    // 11 to 17: weeks beginning on Monday (11) ... Sunday (17), the first day counted as 1.
    if (type >= 11 && type <= 17) {
        const auto first = static_cast<unsigned>(type - 11);
        return number((w + 7 - first) % 7 + 1);
    }
    return EvalValue::error(ErrorValue::Num);
}

EvalResult weeknum(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return EvalValue::error(ErrorValue::Value);
    double in[2] = {0.0, 1.0};
    if (const auto e = read_numbers(args, ctx, in)) return EvalValue::error(*e);
    const std::int32_t type = small_integer(in[1]);
    if (type != 1 && type != 2 && type != 21) return EvalValue::error(ErrorValue::Num);
    const auto date = serial_to_date(in[0]);
    if (!date) return EvalValue::error(date.error());
    if (type == 21) return number(iso_week_number(*date));
    const CivilDate new_year{date->year, 1, 1};
    unsigned j = weekday_from_monday(new_year);
    if (type == 1) j = (j + 1) % 7;  // weeks begin on Sunday
    const std::int64_t day_of_year = time::days_from_civil(*date) - time::days_from_civil(new_year) + 1;
    return number((day_of_year - 1 + j) / 7 + 1);
}

EvalResult workday(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return EvalValue::error(ErrorValue::Value);
    double in[2] = {};
    if (const auto e = read_numbers(args.first(2), ctx, in)) return EvalValue::error(*e);
    std::vector<std::int64_t> holidays;
    if (args.size() == 3) {
        const auto collected = collect_numbers(args.subspan(2), ctx, false);
        if (!collected) return EvalValue::error(collected.error());
        holidays.reserve(collected->size());
        for (const double h : *collected) holidays.push_back(day_number(h));
    }
    const WorkingDays calendar(kSaturdaySunday, holidays);
    const auto day = calendar.step(day_number(in[0]), day_number(in[1]));
    // Only a count that carries the day beyond the 64-bit day range gets here.
    if (!day) return EvalValue::error(ErrorValue::Num);
    return number(*day);
}

// The year length of the actual/actual basis: within one year, 366 when a 29 February lies
// between the dates (both included) and 365 otherwise; over more, the average length of the
// calendar years from the first date's to the last date's.
double actual_year_length(CivilDate a, CivilDate b) {
    if (time::days_from_civil(b) < time::days_from_civil(a)) std::swap(a, b);
    const bool within_a_year =
        a.year == b.year || (b.year == a.year + 1 && (a.month > b.month || (a.month == b.month && a.day >= b.day)));
    if (within_a_year) {
        const auto holds_leap_day = [&](std::int32_t year) {
            if (!time::is_leap_year(year)) return false;
            const std::int64_t leap = time::days_from_civil({year, 2, 29});
            return time::days_from_civil(a) <= leap && leap <= time::days_from_civil(b);
        };
        if (a.year == b.year) return time::is_leap_year(a.year) ? 366.0 : 365.0;
        return holds_leap_day(a.year) || holds_leap_day(b.year) ? 366.0 : 365.0;
    }
    const double days = static_cast<double>(time::days_from_civil({b.year + 1, 1, 1}) - time::days_from_civil({a.year, 1, 1}));
    return days / static_cast<double>(b.year - a.year + 1);
}

double min30(std::uint32_t day) { return day == 31 ? 30.0 : day; }

EvalResult yearfrac(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return EvalValue::error(ErrorValue::Value);
    double in[3] = {0.0, 0.0, 0.0};
    if (const auto e = read_numbers(args, ctx, in)) return EvalValue::error(*e);
    const std::int32_t basis = small_integer(in[2]);
    const auto start = serial_to_date(in[0]);
    if (!start) return EvalValue::error(start.error());
    const auto end = serial_to_date(in[1]);
    if (!end) return EvalValue::error(end.error());
    const double days = std::fabs(std::trunc(in[1]) - std::trunc(in[0]));
    double fraction = 0.0;
    switch (basis) {
        case 0: fraction = days_360_us(*start, *end) / 360.0; break;
        case 1: fraction = days / actual_year_length(*start, *end); break;
        case 2: fraction = days / 360.0; break;
        case 3: fraction = days / 365.0; break;
        case 4:
            fraction = (min30(end->day) - min30(start->day) + 360.0 * (static_cast<double>(end->year) - start->year) +
                        30.0 * (static_cast<double>(end->month) - start->month)) /
                       360.0;
            break;
        default: return EvalValue::error(ErrorValue::Num);
    }
    return EvalValue::number(std::fabs(fraction));
}

constexpr FunctionEntry kEntries[] = {
    {"DATEDIF", datedif}, {"EOMONTH", eomonth}, {"WEEKDAY", weekday},
    {"WEEKNUM", weeknum}, {"WORKDAY", workday}, {"YEARFRAC", yearfrac},
};

}  // namespace

std::span<const FunctionEntry> date_arithmetic() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
