#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/working_days.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace ondrel::sheets::formula {
namespace {

bool weekend(std::int64_t serial, WeekendMask mask) {
    const auto date = serial_to_date(static_cast<double>(serial));
    return date && (mask >> weekday_from_monday(*date) & 1) != 0;
}

// The day-by-day walk the whole-week arithmetic must agree with.
std::int64_t walk(std::int64_t start, std::int64_t days, WeekendMask mask, const std::set<std::int64_t>& holidays) {
    const std::int64_t step = days < 0 ? -1 : 1;
    std::int64_t left = days < 0 ? -days : days;
    std::int64_t current = start;
    while (left > 0) {
        const std::int64_t candidate = current + step;
        current = candidate;
        if (weekend(candidate, mask) || holidays.contains(candidate)) continue;
        --left;
    }
    return current;
}

double walk_count(std::int64_t first, std::int64_t last, WeekendMask mask, const std::set<std::int64_t>& holidays) {
    double n = 0;
    for (std::int64_t d = first; d <= last; ++d) n += (weekend(d, mask) || holidays.contains(d)) ? 0 : 1;
    return n;
}

struct Stretch {
    std::int64_t lo, hi;  // where starts and holidays are drawn from
};

// Every stretch of the serial line with its own rule: before serial 1, the first 60 serials
// with the fictitious leap day, the regular weeks, and the end of the calendar.
constexpr Stretch kStretches[] = {{-40, 80}, {45200, 45400}, {95052100, 95052240}};
// A week of weekend days only is left to the next test: walking it crosses the whole calendar.
constexpr WeekendMask kMasks[] = {kSaturdaySunday, 0b000'0001, 0b111'1110, 0};

TEST(WorkingDays, StepsAndCountsAgreeWithTheDayByDayWalk) {
    std::mt19937_64 rng(20240115);
    for (const Stretch s : kStretches) {
        std::uniform_int_distribution<std::int64_t> day(s.lo, s.hi);
        std::uniform_int_distribution<std::int64_t> count(-90, 90);
        for (const WeekendMask mask : kMasks) {
            for (int round = 0; round < 60; ++round) {
                std::set<std::int64_t> holidays;
                const int n_holidays = round % 4 == 0 ? 0 : round % 13;
                for (int i = 0; i < n_holidays; ++i) holidays.insert(day(rng));
                const std::vector<std::int64_t> list(holidays.begin(), holidays.end());
                const WorkingDays calendar(mask, list);
                const std::int64_t start = day(rng);
                const std::int64_t days = count(rng);
                const auto stepped = calendar.step(start, days);
                ASSERT_TRUE(stepped);
                EXPECT_EQ(*stepped, walk(start, days, mask, holidays))
                    << "start " << start << " days " << days << " mask " << int(mask) << " holidays " << list.size();
                const std::int64_t other = day(rng);
                const std::int64_t first = std::min(start, other);
                const std::int64_t last = std::max(start, other);
                EXPECT_EQ(calendar.count(first, last), walk_count(first, last, mask, holidays))
                    << first << ".." << last << " mask " << int(mask);
            }
        }
    }
}

TEST(WorkingDays, HugeCountsAndTheEdgesOfTheDayRange) {
    const WorkingDays calendar(kSaturdaySunday, {});
    // From Monday 2024-01-15, 5 working days are one week, as far as the calendar goes.
    EXPECT_EQ(calendar.step(45306, 5'000'000), 45306 + 7'000'000);
    EXPECT_EQ(calendar.step(45306, -5'000), 45306 - 7'000);
    EXPECT_EQ(calendar.step(95052170, 1'000'000'000'000'000), 95052170 + 1'000'000'000'000'000);
    EXPECT_EQ(calendar.step(0, INT64_MIN), INT64_MIN);
    EXPECT_EQ(calendar.step(-1, INT64_MIN), std::nullopt);
    EXPECT_EQ(calendar.step(45306, INT64_MAX), std::nullopt);
    EXPECT_EQ(calendar.step(INT64_MAX, -1), INT64_MAX - 1);
    EXPECT_EQ(calendar.count(45306, 45312), 5);
    EXPECT_EQ(calendar.count(1, 95052170 + 10), calendar.count(1, 95052170) + 10);
    const std::int64_t holidays[] = {45306, 45306, 45304, 45307};
    const WorkingDays with_holidays(kSaturdaySunday, holidays);
    EXPECT_EQ(with_holidays.count(45306, 45312), 3);
    EXPECT_EQ(with_holidays.step(45305, 1), 45308);
    // Without working days in a week, only the serials that are not dates remain.
    const WorkingDays never(0b111'1111, {});
    EXPECT_EQ(never.step(0, 1), 95052171);
    EXPECT_EQ(never.step(95052171, -1), 0);
    EXPECT_EQ(never.step(-5, 3), -2);
    EXPECT_EQ(never.count(-2, 95052172), 5);
}

}  // namespace
}  // namespace ondrel::sheets::formula
