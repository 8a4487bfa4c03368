#pragma once
// Proleptic Gregorian calendar arithmetic in UTC over the years -262144..262143, the range the
// date functions of the spreadsheet accept. Days count from 1970-01-01 (day 0).
#include <compare>
#include <cstdint>
#include <optional>

namespace ondrel::time {

inline constexpr std::int32_t kMinYear = -262144;
inline constexpr std::int32_t kMaxYear = 262143;

struct CivilDate {
    std::int32_t year = 1970;
    std::uint32_t month = 1;  // 1..12
    std::uint32_t day = 1;    // 1..31
    auto operator<=>(const CivilDate&) const = default;
};

// An instant: whole seconds since 1970-01-01T00:00:00Z and the nanoseconds within that second.
struct UtcTime {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;  // 0..999,999,999
    auto operator<=>(const UtcTime&) const = default;
};

struct CivilDateTime {
    CivilDate date;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t nanos = 0;
    auto operator<=>(const CivilDateTime&) const = default;
};

bool is_leap_year(std::int32_t year);
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);

// True when the date exists in the calendar and lies inside the supported years.
bool is_valid_date(const CivilDate& date);

// Days since 1970-01-01; the date must be valid.
std::int64_t days_from_civil(const CivilDate& date);

// The date of a day count; nothing when it falls outside the supported years.
std::optional<CivilDate> civil_from_days(std::int64_t days);

// An instant outside the supported years is clamped to the first or last instant of the range.
CivilDateTime to_civil(UtcTime time);
std::optional<UtcTime> from_civil(const CivilDateTime& civil);

}  // namespace ondrel::time
