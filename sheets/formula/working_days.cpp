#include "sheets/formula/working_days.hpp"

#include "sheets/formula/date_serial.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace ondrel::sheets::formula {
namespace {

constexpr std::int64_t kFirstRegularSerial = 61;  // 1900-03-01: from here a week is 7 serials

}  // namespace

struct WorkingDays::Tables {
    WeekendMask weekend = 0;
    std::int64_t last_serial = 0;
    unsigned early_weekday[61] = {};  // weekday of serials 1..60 (Monday 0)
    unsigned regular_weekday = 0;     // weekday of serial 61
    std::int64_t early[61] = {};      // prefix of serials 0..60
    std::int64_t week[8] = {};        // prefix over the week starting at serial 61
    std::int64_t per_week = 0;
    Wide prefix_last = 0;             // prefix(last_serial)
};

// Building the tables takes some seventy date conversions; a calendar is made for every call of
// WORKDAY or NETWORKDAYS, so each mask's tables are built once, on first use, for all masks.
const WorkingDays::Tables& WorkingDays::tables_for(WeekendMask weekend) {
    static const auto all = [] {
        auto tables = std::make_unique<std::array<Tables, 128>>();
        const std::int64_t last = last_date_serial();
        for (unsigned mask = 0; mask < 128; ++mask) {
            Tables& t = (*tables)[mask];
            t.weekend = static_cast<WeekendMask>(mask);
            t.last_serial = last;
            auto weekday = [](std::int64_t serial) { return weekday_from_monday(*serial_to_date(static_cast<double>(serial))); };
            for (std::int64_t n = 1; n <= 60; ++n) {
                t.early_weekday[n] = weekday(n);
                t.early[n] = t.early[n - 1] + ((mask >> t.early_weekday[n] & 1) != 0 ? 0 : 1);
            }
            t.regular_weekday = weekday(kFirstRegularSerial);
            for (unsigned j = 0; j < 7; ++j) {
                const bool off = (mask >> ((t.regular_weekday + j) % 7) & 1) != 0;
                t.week[j + 1] = t.week[j] + (off ? 0 : 1);
            }
            t.per_week = t.week[7];
            const std::int64_t offset = last - kFirstRegularSerial;
            t.prefix_last = t.early[60] + Wide{offset / 7} * t.per_week + t.week[offset % 7 + 1];
        }
        return tables;
    }();
    return (*all)[weekend & 0x7F];
}

WorkingDays::WorkingDays(WeekendMask weekend, std::span<const std::int64_t> holidays) : t_(tables_for(weekend)) {
    holidays_.reserve(holidays.size());
    for (const std::int64_t h : holidays) {
        if (!weekend_day(h)) holidays_.push_back(h);
    }
    std::sort(holidays_.begin(), holidays_.end());
    holidays_.erase(std::unique(holidays_.begin(), holidays_.end()), holidays_.end());
}

bool WorkingDays::weekend_day(std::int64_t serial) const {
    if (serial < 1 || serial > t_.last_serial) return false;  // not a date: no weekday
    const unsigned w = serial < kFirstRegularSerial
                           ? t_.early_weekday[serial]
                           : static_cast<unsigned>((t_.regular_weekday + (serial - kFirstRegularSerial) % 7) % 7);
    return (t_.weekend >> w & 1) != 0;
}

WorkingDays::Wide WorkingDays::prefix(Wide n) const {
    if (n <= 0) return n;
    if (n <= 60) return t_.early[static_cast<int>(n)];
    if (n <= t_.last_serial) {
        const Wide offset = n - kFirstRegularSerial;
        return t_.early[60] + offset / 7 * t_.per_week + t_.week[static_cast<int>(offset % 7) + 1];
    }
    return t_.prefix_last + (n - t_.last_serial);
}

WorkingDays::Wide WorkingDays::nth(Wide k) const {
    if (k <= 0) return k;
    if (k <= t_.early[60]) return std::lower_bound(t_.early, t_.early + 61, k) - t_.early;
    if (k <= t_.prefix_last) {
        const Wide within = k - t_.early[60];
        const Wide weeks = (within - 1) / t_.per_week;
        const auto rest = static_cast<std::int64_t>(within - weeks * t_.per_week);
        const auto day = std::lower_bound(t_.week + 1, t_.week + 8, rest) - (t_.week + 1);
        return kFirstRegularSerial + weeks * 7 + day;
    }
    return t_.last_serial + (k - t_.prefix_last);
}

WorkingDays::Wide WorkingDays::holidays_between(Wide first, Wide last) const {
    if (first > last || holidays_.empty()) return 0;
    constexpr Wide kLo = std::numeric_limits<std::int64_t>::min();
    constexpr Wide kHi = std::numeric_limits<std::int64_t>::max();
    const auto lo = static_cast<std::int64_t>(std::clamp(first, kLo, kHi));
    const auto hi = static_cast<std::int64_t>(std::clamp(last, kLo, kHi));
    return std::upper_bound(holidays_.begin(), holidays_.end(), hi) -
           std::lower_bound(holidays_.begin(), holidays_.end(), lo);
}

std::optional<std::int64_t> WorkingDays::step(std::int64_t start, std::int64_t days) const {
    if (days == 0) return start;
    // Each round counts the holidays met up to the day found and asks for that many working
    // days more; the holidays of one round are never counted again, so the rounds end.
    Wide extra = 0;
    Wide day = start;
    if (days > 0) {
        const Wide base = prefix(start) + days;
        for (;;) {
            day = nth(base + extra);
            const Wide met = holidays_between(Wide{start} + 1, day);
            if (met == extra) break;
            extra = met;
        }
    } else {
        const Wide base = prefix(Wide{start} - 1) + days + 1;
        for (;;) {
            day = nth(base - extra);
            const Wide met = holidays_between(day, Wide{start} - 1);
            if (met == extra) break;
            extra = met;
        }
    }
    if (day < std::numeric_limits<std::int64_t>::min() || day > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(day);
}

double WorkingDays::count(std::int64_t first, std::int64_t last) const {
    const Wide n = prefix(last) - prefix(Wide{first} - 1) - holidays_between(first, last);
    return static_cast<double>(n);
}

}  // namespace ondrel::sheets::formula
