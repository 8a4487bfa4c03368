#include "core/time/civil.hpp"
#include "core/time/clock.hpp"
#include "core/time/format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::time {
namespace {

TEST(Civil, KnownDays) {
    struct Case {
        CivilDate date;
        std::int64_t days;
    };
    const Case cases[] = {
        {{1970, 1, 1}, 0},
        {{1969, 12, 31}, -1},
        {{2000, 2, 29}, 11'016},
        {{2000, 3, 1}, 11'017},
        {{1900, 3, 1}, -25'508},
        {{0, 3, 1}, -719'468},
        {{1, 1, 1}, -719'162},
        {{2026, 12, 16}, 20'803},
        {{kMinYear, 1, 1}, -96'465'658},
        {{kMaxYear, 12, 31}, 95'026'601},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(is_valid_date(c.date)) << c.date.year;
        EXPECT_EQ(days_from_civil(c.date), c.days) << c.date.year;
        EXPECT_EQ(civil_from_days(c.days), c.date) << c.days;
    }
}

TEST(Civil, RejectsDatesOutsideTheCalendarOrTheRange) {
    const CivilDate invalid[] = {
        {1900, 2, 29}, {2023, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
        {2024, 0, 1},  {2024, 1, 0},  {kMaxYear + 1, 1, 1}, {kMinYear - 1, 12, 31},
    };
    for (const CivilDate& date : invalid) {
        EXPECT_FALSE(is_valid_date(date)) << date.year << "-" << date.month << "-" << date.day;
    }
    EXPECT_TRUE(is_valid_date({2024, 2, 29}));
    EXPECT_TRUE(is_valid_date({-4, 2, 29}));  // proleptic leap year before year 0
    EXPECT_FALSE(civil_from_days(days_from_civil({kMinYear, 1, 1}) - 1).has_value());
    EXPECT_FALSE(civil_from_days(days_from_civil({kMaxYear, 12, 31}) + 1).has_value());
}

TEST(Civil, DayCountsRoundTripAcrossTheWholeRange) {
    const std::int64_t first = days_from_civil({kMinYear, 1, 1});
    const std::int64_t last = days_from_civil({kMaxYear, 12, 31});
    std::optional<CivilDate> previous;
    // Consecutive days around era boundaries, then a stride over everything.
    for (std::int64_t day = -146'097 * 2 - 400; day < 146'097 + 400; ++day) {
        auto date = civil_from_days(day);
        ASSERT_TRUE(date.has_value());
        ASSERT_EQ(days_from_civil(*date), day);
        if (previous) {
            ASSERT_LT(*previous, *date);
        }
        previous = date;
    }
    for (std::int64_t day = first; day <= last; day += 9'973) {
        auto date = civil_from_days(day);
        ASSERT_TRUE(date.has_value());
        ASSERT_TRUE(is_valid_date(*date));
        ASSERT_EQ(days_from_civil(*date), day);
    }
}

UtcTime at(CivilDateTime civil) { return from_civil(civil).value(); }

TEST(Rfc3339, Formats) {
    const UtcTime t = at({{2026, 12, 15}, 23, 44, 6, 123'456'789});
    struct Case {
        UtcTime time;
        Fraction fraction;
        Zone zone;
        std::string text;
    };
    const Case cases[] = {
        {t, Fraction::None, Zone::Z, "2026-12-15T23:44:06Z"},
        {t, Fraction::Millis, Zone::Z, "2026-12-15T23:44:06.123Z"},
        {t, Fraction::Micros, Zone::Z, "2026-12-15T23:44:06.123456Z"},
        {t, Fraction::Nanos, Zone::Offset, "2026-12-15T23:44:06.123456789+00:00"},
        {t, Fraction::Auto, Zone::Z, "2026-12-15T23:44:06.123456789Z"},
        {UtcTime{0, 120'000'000}, Fraction::Auto, Zone::Offset, "1970-01-01T00:00:00.120+00:00"},
        {UtcTime{0, 120'000}, Fraction::Auto, Zone::Z, "1970-01-01T00:00:00.000120Z"},
        {UtcTime{-1, 0}, Fraction::Auto, Zone::Z, "1969-12-31T23:59:59Z"},
        {UtcTime{-1, 999'999'999}, Fraction::Millis, Zone::Z, "1969-12-31T23:59:59.999Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_rfc3339(c.time, c.fraction, c.zone), c.text);
}

TEST(Rfc3339, Parses) {
    struct Case {
        std::string text;
        UtcTime time;
    };
    const Case cases[] = {
        {"2026-12-15T23:44:06Z", at({{2026, 12, 15}, 23, 44, 6, 0})},
        {"2026-12-15t23:44:06.5z", at({{2026, 12, 15}, 23, 44, 6, 500'000'000})},
        {"2026-12-15 23:44:06.123456+00:00", at({{2026, 12, 15}, 23, 44, 6, 123'456'000})},
        {"2026-12-16T01:30:00+02:00", at({{2026, 12, 15}, 23, 30, 0, 0})},
        {"2026-12-15T20:44:06-03:00", at({{2026, 12, 15}, 23, 44, 6, 0})},
        {"2026-12-15T23:44:06.1234567891234Z", at({{2026, 12, 15}, 23, 44, 6, 123'456'789})},
        {"2016-12-31T23:59:60Z", at({{2017, 1, 1}, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        auto parsed = parse_rfc3339(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.time) << c.text;
    }
}

TEST(Rfc3339, RefusesMalformedText) {
    const std::string bad[] = {
        "",
        "2026-12-15",
        "2026-12-15T23:44:06",           // no zone
        "2026-12-15T23:44Z",             // no seconds
        "2026-02-30T00:00:00Z",          // no such day
        "2026-12-15T24:00:00Z",
        "2026-12-15T23:44:61Z",
        "2026-12-15T23:44:06.Z",         // point without digits
        "2026-12-15T23:44:06+0200",      // offset without colon
        "2026-12-15T23:44:06+24:00",
        "2026-12-15T23:44:06Z ",         // trailing text
        "26-12-15T23:44:06Z",
    };
    for (const std::string& text : bad) {
        auto parsed = parse_rfc3339(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error().message(), "data/hora inválida: \"" + text + "\"");
    }
}

TEST(UtcPattern, FormatsAndParsesTheFixedLayouts) {
    struct Case {
        UtcTime time;
        std::string pattern;
        std::string text;
    };
    const Case cases[] = {
        {at({{2026, 12, 15}, 23, 44, 6, 999}), "%Y-%m-%dT%H:%M:%SZ", "2026-12-15T23:44:06Z"},
        {at({{2026, 12, 15}, 23, 44, 6, 0}), "crash-%Y-%m-%d_%H-%M-%S.log",
         "crash-2026-12-15_23-44-06.log"},
        {at({{2026, 12, 15}, 0, 0, 0, 0}), "ondrel.log.%Y-%m-%d", "ondrel.log.2026-12-15"},
        {at({{33, 1, 2}, 3, 4, 5, 0}), "%Y-%m-%d %H:%M:%S %%", "0033-01-02 03:04:05 %"},
        {at({{10000, 1, 1}, 0, 0, 0, 0}), "%Y-%m-%d", "+10000-01-01"},
        {at({{-1, 1, 1}, 0, 0, 0, 0}), "%Y-%m-%d", "-0001-01-01"},
        {at({{kMinYear, 1, 1}, 0, 0, 0, 0}), "%Y-%m-%d", "-262144-01-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_utc(c.time, c.pattern), c.text);
        auto parsed = parse_utc(c.text, c.pattern);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->seconds, c.time.seconds) << c.text;
    }
    EXPECT_FALSE(parse_utc("2026-12-15T23:44:06", "%Y-%m-%dT%H:%M:%SZ").has_value());
    EXPECT_FALSE(parse_utc("2026-13-15T23:44:06Z", "%Y-%m-%dT%H:%M:%SZ").has_value());
}

TEST(UtcPattern, OutOfRangeInstantsClampToTheEdges) {
    EXPECT_EQ(format_utc(UtcTime{INT64_MAX, 0}, "%Y-%m-%d"), "+262143-12-31");
    EXPECT_EQ(format_utc(UtcTime{INT64_MIN, 0}, "%Y-%m-%d"), "-262144-01-01");
}

TEST(ManualClock, AdvancesAcrossSecondsBothWays) {
    ManualClock clock(UtcTime{10, 900'000'000});
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(clock.now(), (UtcTime{11, 100'000'000}));
    clock.advance(std::chrono::milliseconds(-300));
    EXPECT_EQ(clock.now(), (UtcTime{10, 800'000'000}));
    clock.set(UtcTime{5, 0});
    EXPECT_EQ(clock.now(), (UtcTime{5, 0}));
}

}  // namespace
}  // namespace ondrel::time
