// Workday calendars and day counts of the second table: WORKDAY.INTL (DIATRABALHO.INTL) and
// NETWORKDAYS.INTL (DIATRABALHOTOTAL.INTL) with a chosen weekend and a holiday list, DAYS360
// (DIAS360) in its US and European forms, and ISOWEEKNUM (NÚMSEMANAISO).
//
// Unlike the plain WORKDAY and NETWORKDAYS, which count a serial that is not a date as a working
// day, the .INTL functions refuse to walk over one: every day they examine must be a date.
#include "core/float.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/working_days.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

std::int64_t day_number(double x) { return saturating_cast<std::int64_t>(x); }

bool given(std::span<const Expr> args, std::size_t index) {
    return index < args.size() && args[index].kind() != ExprKind::Missing;
}

// The weekend of codes 1-7 (two days, Saturday and Sunday for 1, then one day earlier for each
// step) and 11-17 (one day, Sunday for 11, Monday for 12, ...). Bit 0 is Monday.
std::optional<WeekendMask> weekend_of_code(std::int64_t code) {
    if (code >= 1 && code <= 7) {
        const unsigned saturday = (5 + static_cast<unsigned>(code - 1)) % 7;
        return static_cast<WeekendMask>(1u << saturday | 1u << ((saturday + 1) % 7));
    }
    if (code >= 11 && code <= 17) return static_cast<WeekendMask>(1u << ((6 + static_cast<unsigned>(code - 11)) % 7));
    return std::nullopt;
}

std::expected<WeekendMask, ErrorValue> read_weekend_mask(std::span<const Expr> args, const EvalContext& ctx) {
    if (!given(args, 2)) return kSaturdaySunday;
    const auto v = eval_node(args[2], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    if (v->is_error()) return std::unexpected(v->as_error());
    if (v->is_text()) {
        const std::string& t = v->as_text();
        if (t.size() != 7 || t.find_first_not_of("01") != std::string::npos) return std::unexpected(ErrorValue::Value);
        WeekendMask mask = 0;
        for (unsigned i = 0; i < 7; ++i) {
            if (t[i] == '1') mask |= static_cast<WeekendMask>(1u << i);
        }
        // A week without working days would leave nothing to count or step to.
        if (mask == 0x7f) return std::unexpected(ErrorValue::Value);
        return mask;
    }
    const auto code = to_number(*v);
    if (!code) return std::unexpected(code.error());
    const auto mask = weekend_of_code(day_number(*code));
    if (!mask) return std::unexpected(ErrorValue::Num);
    return *mask;
}

std::expected<std::vector<std::int64_t>, ErrorValue> read_holidays(std::span<const Expr> args, const EvalContext& ctx) {
    std::vector<std::int64_t> days;
    if (!given(args, 3)) return days;
    const auto numbers = collect_numbers(args.subspan(3, 1), ctx, false);
    if (!numbers) return std::unexpected(numbers.error());
    days.reserve(numbers->size());
    for (const double n : *numbers) days.push_back(day_number(n));
    return days;
}

bool is_date(std::int64_t serial) { return serial >= 1 && serial <= last_date_serial(); }

struct Calendar {
    std::int64_t first = 0;  // start, truncated
    std::int64_t second = 0;  // days or end, truncated
    WeekendMask weekend = kSaturdaySunday;
    std::vector<std::int64_t> holidays;
};

std::expected<Calendar, ErrorValue> read_calendar(std::span<const Expr> args, const EvalContext& ctx) {
    Calendar c;
    const auto a = arg_number(args, 0, ctx);
    if (!a) return std::unexpected(a.error());
    const auto b = arg_number(args, 1, ctx);
    if (!b) return std::unexpected(b.error());
    c.first = day_number(*a);
    c.second = day_number(*b);
    const auto weekend = read_weekend_mask(args, ctx);
    if (!weekend) return std::unexpected(weekend.error());
    c.weekend = *weekend;
    auto holidays = read_holidays(args, ctx);
    if (!holidays) return std::unexpected(holidays.error());
    c.holidays = std::move(*holidays);
    return c;
}

EvalResult workday_intl(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 4) return error(ErrorValue::Value);
    const auto c = read_calendar(args, ctx);
    if (!c) return error(c.error());
    if (c->second == 0) return EvalValue::number(static_cast<double>(c->first));
    const WorkingDays days(c->weekend, c->holidays);
    const auto reached = days.step(c->first, c->second);
    if (!reached) return error(ErrorValue::Num);
    // The walk examines every day from the one after the start to the day reached. The
    // calendar counts a day that is not a date as a working day, so a walk that would leave the
    // dates ends beyond them: checking both ends of the walk is checking every day of it.
    const std::int64_t step = c->second < 0 ? -1 : 1;
    const std::int64_t first_examined = c->first + step;
    if (!is_date(first_examined) || !is_date(*reached)) return error(ErrorValue::Num);
    return EvalValue::number(static_cast<double>(*reached));
}

EvalResult networkdays_intl(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 4) return error(ErrorValue::Value);
    const auto c = read_calendar(args, ctx);
    if (!c) return error(c.error());
    const std::int64_t low = std::min(c->first, c->second);
    const std::int64_t high = std::max(c->first, c->second);
    if (!is_date(low) || !is_date(high)) return error(ErrorValue::Num);
    const double count = WorkingDays(c->weekend, c->holidays).count(low, high);
    return EvalValue::number(c->second < c->first ? -count : count);
}

EvalResult days360(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2 && args.size() != 3) return error(ErrorValue::Value);
    const auto start = arg_number(args, 0, ctx);
    if (!start) return error(start.error());
    const auto end = arg_number(args, 1, ctx);
    if (!end) return error(end.error());
    bool european = false;
    if (given(args, 2)) {
        const auto method = eval_node(args[2], ctx);
        if (!method) return error(ErrorValue::Value);
        european = to_bool(*method);
    }
    const auto d1 = serial_to_date(*start);
    if (!d1) return error(d1.error());
    const auto d2 = serial_to_date(*end);
    if (!d2) return error(d2.error());
    if (!european) return EvalValue::number(days_360_us(*d1, *d2));
    const double day1 = std::min(d1->day, 30u);
    const double day2 = std::min(d2->day, 30u);
    return EvalValue::number(day2 - day1 + 30.0 * (static_cast<double>(d2->month) - d1->month) +
                             360.0 * (static_cast<double>(d2->year) - d1->year));
}

EvalResult isoweeknum(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto serial = arg_number(args, 0, ctx);
    if (!serial) return error(serial.error());
    const auto date = serial_to_date(*serial);
    if (!date) return error(date.error());
    return EvalValue::number(static_cast<double>(iso_week_number(*date)));
}

constexpr FunctionEntry kEntries[] = {
    {"WORKDAY.INTL", workday_intl},
    {"NETWORKDAYS.INTL", networkdays_intl},
    {"DAYS360", days360},
    {"ISOWEEKNUM", isoweeknum},
};

}  // namespace

std::span<const FunctionEntry> workday() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
