#include "sheets/formula/working_days.hpp"

#include "sheets/formula/date_serial.hpp"

#include <algorithm>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

constexpr std::int64_t kFirstRegularSerial = 61;  // 1900-03-01: from here a week is 7 serials

}  // namespace

WorkingDays::WorkingDays(WeekendMask weekend, std::span<const std::int64_t> holidays)
    : weekend_(weekend), last_serial_(last_date_serial()) {
    for (std::int64_t n = 1; n <= 60; ++n) early_[n] = early_[n - 1] + (weekend_day(n) ? 0 : 1);
    for (std::int64_t j = 0; j < 7; ++j) week_[j + 1] = week_[j] + (weekend_day(kFirstRegularSerial + j) ? 0 : 1);
    per_week_ = week_[7];
    prefix_last_ = prefix(last_serial_);
    for (const std::int64_t h : holidays) {
        if (!weekend_day(h)) holidays_.push_back(h);
    }
    std::sort(holidays_.begin(), holidays_.end());
    holidays_.erase(std::unique(holidays_.begin(), holidays_.end()), holidays_.end());
}

bool WorkingDays::weekend_day(std::int64_t serial) const {
    const auto date = serial_to_date(static_cast<double>(serial));
    return date && (weekend_ >> weekday_from_monday(*date) & 1) != 0;
}

WorkingDays::Wide WorkingDays::prefix(Wide n) const {
    if (n <= 0) return n;
    if (n <= 60) return early_[static_cast<int>(n)];
    if (n <= last_serial_) {
        const Wide offset = n - kFirstRegularSerial;
        return early_[60] + offset / 7 * per_week_ + week_[static_cast<int>(offset % 7) + 1];
    }
    return prefix_last_ + (n - last_serial_);
}

WorkingDays::Wide WorkingDays::nth(Wide k) const {
    if (k <= 0) return k;
    if (k <= early_[60]) return std::lower_bound(early_, early_ + 61, k) - early_;
    if (k <= prefix_last_) {
        const Wide within = k - early_[60];
        const Wide weeks = (within - 1) / per_week_;
        const auto rest = static_cast<std::int64_t>(within - weeks * per_week_);
        const auto day = std::lower_bound(week_ + 1, week_ + 8, rest) - (week_ + 1);
        return kFirstRegularSerial + weeks * 7 + day;
    }
    return last_serial_ + (k - prefix_last_);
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
