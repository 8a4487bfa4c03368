#include "sheets/formula/date_serial.hpp"

#include "core/float.hpp"
#include "core/time/clock.hpp"

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

// 1899-12-30, the day before serial 1 once the fictitious leap day is skipped.
constexpr std::int64_t kSerialEpoch = -25'569;  // days from 1970-01-01
constexpr CivilDate kMarch1900{1900, 3, 1};

struct NowParts {
    CivilDate date;
    std::uint32_t second_of_day = 0;
};

NowParts read_clock(const EvalContext& ctx) {
    const time::Clock& clock = ctx.clock != nullptr ? *ctx.clock : time::system_clock();
    const time::CivilDateTime civil = time::to_civil(clock.now());
    return {civil.date, civil.hour * 3600 + civil.minute * 60 + civil.second};
}

}  // namespace

std::int64_t last_date_serial() {
    static const std::int64_t last = date_to_serial(CivilDate{time::kMaxYear, 12, 31});
    return last;
}

std::expected<CivilDate, ErrorValue> serial_to_date(double serial) {
    if (!std::isfinite(serial) || serial < 1.0) return std::unexpected(ErrorValue::Num);
    std::int64_t n = saturating_cast<std::int64_t>(serial);
    if (n < 60) ++n;
    if (n > last_date_serial()) return std::unexpected(ErrorValue::Num);
    return *time::civil_from_days(kSerialEpoch + n);
}

std::int64_t date_to_serial(const CivilDate& date) {
    const std::int64_t days = time::days_from_civil(date) - kSerialEpoch;
    return date < kMarch1900 ? days - 1 : days;
}

std::uint32_t days_in_month(std::int32_t year, std::uint32_t month) { return time::days_in_month(year, month); }

std::optional<CivilDate> shift_months(const CivilDate& date, std::int64_t months) {
    const std::int64_t t = std::int64_t{date.year} * 12 + (date.month - 1) + months;
    const std::int64_t year = t / 12 - (t % 12 < 0 ? 1 : 0);
    if (year < time::kMinYear || year > time::kMaxYear) return std::nullopt;
    return CivilDate{static_cast<std::int32_t>(year), static_cast<std::uint32_t>(t - year * 12 + 1), 1};
}

double days_360_us(const CivilDate& start, const CivilDate& end) {
    const bool start_feb_end = start.month == 2 && start.day == days_in_month(start.year, 2);
    const bool end_feb_end = end.month == 2 && end.day == days_in_month(end.year, 2);
    const double base = 30.0 * (static_cast<double>(end.month) - start.month) +
                        360.0 * (static_cast<double>(end.year) - start.year);
    if (start_feb_end && end_feb_end) return base;
    const double d1 = (start.day == 31 || start_feb_end) ? 30.0 : start.day;
    double d2 = end.day;
    if (start_feb_end) {
        if (end.day == 31) d2 = 30.0;
    } else if (end.day == 31) {
        d2 = start.day < 30 ? 31.0 : 30.0;
    }
    return d2 - d1 + base;
}

unsigned weekday_from_monday(const CivilDate& date) {
    // 1970-01-01 was a Thursday (3 counted from Monday).
    const std::int64_t days = time::days_from_civil(date);
    return static_cast<unsigned>(((days + 3) % 7 + 7) % 7);
}

std::int64_t iso_week_number(const CivilDate& date) {
    // The Thursday of the date's week decides the year the week belongs to; the week number is
    // then that Thursday's day of year, in whole weeks.
    const std::int64_t days = time::days_from_civil(date);
    const std::int64_t thursday = days - static_cast<std::int64_t>(weekday_from_monday(date)) + 3;
    const auto t = time::civil_from_days(thursday);
    const std::int32_t year = t ? t->year : date.year;
    const std::int64_t day_of_year = thursday - time::days_from_civil(CivilDate{year, 1, 1});
    return day_of_year / 7 + 1;
}

std::expected<double, ErrorValue> now_serial(const EvalContext& ctx) {
    const NowParts now = read_clock(ctx);
    const std::int64_t serial = date_to_serial(now.date);
    if (serial <= 0) return std::unexpected(ErrorValue::Num);
    return static_cast<double>(serial) + now.second_of_day / 86400.0;
}

std::expected<double, ErrorValue> today_serial(const EvalContext& ctx) {
    const std::int64_t serial = date_to_serial(read_clock(ctx).date);
    if (serial <= 0) return std::unexpected(ErrorValue::Num);
    return static_cast<double>(serial);
}

}  // namespace ondrel::sheets::formula
