// Day counting after Howard Hinnant's "chrono-compatible low-level date algorithms": the year is
// shifted to start in March so that the leap day falls at the end, then split into 400-year eras
// of 146,097 days. All arithmetic is 64-bit, which covers the supported years with room to spare.
#include "core/time/civil.hpp"

namespace ondrel::time {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// Day numbers of -262144-01-01 and 262143-12-31. Literals rather than computed statics, so that
// the conversions can run inside a signal handler (the crash log names its file with them).
constexpr std::int64_t kFirstDay = -96'465'658;
constexpr std::int64_t kLastDay = 95'026'601;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

bool is_leap_year(std::int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint32_t days_in_month(std::int32_t year, std::uint32_t month) {
    static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return kDays[month - 1];
}

bool is_valid_date(const CivilDate& date) {
    if (date.year < kMinYear || date.year > kMaxYear) return false;
    return date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

std::int64_t days_from_civil(const CivilDate& date) {
    const std::int64_t y = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146'097 + day_of_era - 719'468;
}

std::optional<CivilDate> civil_from_days(std::int64_t days) {
    if (days < kFirstDay || days > kLastDay) return std::nullopt;
    const std::int64_t z = days + 719'468;
    const std::int64_t era = floor_div(z, 146'097);
    const std::int64_t day_of_era = z - era * 146'097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const auto day = static_cast<std::uint32_t>(day_of_year - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    const auto year = static_cast<std::int32_t>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    return CivilDate{year, month, day};
}

CivilDateTime to_civil(UtcTime time) {
    constexpr std::int64_t kFirst = kFirstDay * kSecondsPerDay;
    constexpr std::int64_t kLast = (kLastDay + 1) * kSecondsPerDay - 1;
    if (time.seconds < kFirst) time = UtcTime{kFirst, 0};
    if (time.seconds > kLast) time = UtcTime{kLast, 999'999'999};
    const std::int64_t days = floor_div(time.seconds, kSecondsPerDay);
    const std::int64_t second_of_day = time.seconds - days * kSecondsPerDay;
    CivilDateTime civil;
    civil.date = *civil_from_days(days);
    civil.hour = static_cast<std::uint32_t>(second_of_day / 3600);
    civil.minute = static_cast<std::uint32_t>(second_of_day / 60 % 60);
    civil.second = static_cast<std::uint32_t>(second_of_day % 60);
    civil.nanos = time.nanos;
    return civil;
}

std::optional<UtcTime> from_civil(const CivilDateTime& civil) {
    if (!is_valid_date(civil.date) || civil.hour > 23 || civil.minute > 59 || civil.second > 59 ||
        civil.nanos > 999'999'999) {
        return std::nullopt;
    }
    const std::int64_t seconds = days_from_civil(civil.date) * kSecondsPerDay +
                                 civil.hour * 3600 + civil.minute * 60 + civil.second;
    return UtcTime{seconds, civil.nanos};
}

}  // namespace ondrel::time
