#pragma once
// Working days on the line of day serials, for the functions that step over or count working
// days (WORKDAY, NETWORKDAYS and their weekend-mask variants). A day is a working day unless it
// is a weekend day or a holiday; a serial that is not a date (below 1, or beyond the calendar)
// has no weekday and is a working day unless it is a holiday.
//
// Results equal those of walking day by day, but are computed by whole weeks: a prefix count of
// working days is exact arithmetic on each stretch of the serial line (before serial 1, the
// irregular first 60 serials, the regular weeks from 1900-03-01 on, beyond the calendar), and
// holidays are corrected for with a sorted list. So a day count of 1E15 answers at once.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::sheets::formula {

// Bit d set: weekday d (Monday 0 ... Sunday 6) is a weekend day.
using WeekendMask = std::uint8_t;
inline constexpr WeekendMask kSaturdaySunday = 0b110'0000;

class WorkingDays {
public:
    WorkingDays(WeekendMask weekend, std::span<const std::int64_t> holidays);

    // The day reached from `start` (never itself checked or moved) after `days` working days,
    // forward for a positive count and backward for a negative one; `start` for 0. Nothing when
    // the day would lie outside the 64-bit day range.
    std::optional<std::int64_t> step(std::int64_t start, std::int64_t days) const;

    // Working days from `first` to `last`, both included (`first` <= `last`).
    double count(std::int64_t first, std::int64_t last) const;

private:
    using Wide = __int128;
    struct Tables;  // what depends on the weekend mask alone, computed once per mask
    static const Tables& tables_for(WeekendMask weekend);

    bool weekend_day(std::int64_t serial) const;
    Wide prefix(Wide serial) const;   // working days in (0, serial], negative below 0; no holidays
    Wide nth(Wide k) const;           // the working day whose prefix is k (holidays not excluded)
    Wide holidays_between(Wide first, Wide last) const;  // effective holidays in [first, last]

    const Tables& t_;
    std::vector<std::int64_t> holidays_;  // sorted, unique, weekend days left out
};

}  // namespace ondrel::sheets::formula
