// HOUR (HORA), MINUTE (MINUTO), SECOND (SEGUNDO): the clock time of a serial; TIME (TEMPO): the
// fraction of a day of an hour, minute and second; TODAY (HOJE): today's serial in UTC; EDATE
// (DATAM): a serial shifted by whole months.
#include "core/float.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// The clock parts read only their first argument and never evaluate the others: a count is not
// checked (without arguments the reading itself fails).
template <std::int64_t (*Part)(std::int64_t)>
EvalResult clock_part(std::span<const Expr> args, const EvalContext& ctx) {
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    // The clock time is the serial's distance past the midnight before it, a negative serial
    // included (-0.25 is 18:00 of the day before); seconds that round up to the next midnight
    // count as 0.
    if (!std::isfinite(*x)) return EvalValue::error(ErrorValue::Num);
    const double seconds = std::round((*x - std::floor(*x)) * kSecondsPerDay);
    const std::int64_t s = saturating_cast<std::int64_t>(seconds) % kSecondsPerDay;
    return EvalValue::number(static_cast<double>(Part(s)));
}

std::int64_t hour_of(std::int64_t s) { return s / 3600; }
std::int64_t minute_of(std::int64_t s) { return s % 3600 / 60; }
std::int64_t second_of(std::int64_t s) { return s % 60; }

EvalResult time_of_day(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return EvalValue::error(ErrorValue::Value);
    double parts[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = arg_number(args, i, ctx);
        if (!n) return EvalValue::error(n.error());
        parts[i] = std::trunc(*n);
    }
    const double total = parts[2] + (parts[1] * 60.0 + parts[0] * 3600.0);
    if (total < 0.0) return EvalValue::error(ErrorValue::Num);
    // Whole days are dropped: 25 hours give one hour.
    const double days = total / kSecondsPerDay;
    return EvalValue::number(days - std::trunc(days));
}

EvalResult today(std::span<const Expr> args, const EvalContext& ctx) {
    if (!args.empty()) return EvalValue::error(ErrorValue::Value);
    const auto serial = today_serial(ctx);
    if (!serial) return EvalValue::error(serial.error());
    return EvalValue::number(*serial);
}

EvalResult edate(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto start = arg_number(args, 0, ctx);
    if (!start) return EvalValue::error(start.error());
    const auto months = arg_number(args, 1, ctx);
    if (!months) return EvalValue::error(months.error());
    const auto date = serial_to_date(*start);
    if (!date) return EvalValue::error(date.error());
    auto shifted = shift_months(*date, saturating_cast<std::int32_t>(*months));
    if (!shifted) return EvalValue::error(ErrorValue::Num);
    // 31 January plus one month is the last day of February.
    shifted->day = std::min(date->day, days_in_month(shifted->year, shifted->month));
    const std::int64_t serial = date_to_serial(*shifted);
    if (serial <= 0) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(static_cast<double>(serial));
}

constexpr FunctionEntry kEntries[] = {
    {"HOUR", clock_part<hour_of>},
    {"MINUTE", clock_part<minute_of>},
    {"SECOND", clock_part<second_of>},
    {"TIME", time_of_day},
    {"TODAY", today},
    {"EDATE", edate},
};

}  // namespace

std::span<const FunctionEntry> time_date_shift() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
