#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/recurrence.hpp"

namespace ondrel::mail::calendar {
namespace {

time::UtcTime rrule_test_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

TEST(Recurrence, ReadsModelledPartsAndKeepsTheRest) {
    const auto rule = parse_rrule(
        "  RRULE:freq=monthly;INTERVAL=+02;COUNT=0;BYDAY=1MO,-1fr,,xx,SU;BYMONTH=1, 12;"
        "BYMONTHDAY=-31,+5;BYSETPOS=-1,366;wkst=MO;X-FOO=a=b;;noequals;  ");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->freq, Frequency::Monthly);
    EXPECT_EQ(rule->interval, 2u);
    EXPECT_EQ(rule->count, 0u);
    EXPECT_FALSE(rule->until.has_value());
    EXPECT_EQ(rule->by_day, (std::vector{Weekday::Mon, Weekday::Fri, Weekday::Sun}));
    EXPECT_EQ(rule->by_month, (std::vector<std::uint8_t>{1, 12}));
    EXPECT_EQ(rule->by_month_day, (std::vector<std::int8_t>{-31, 5}));
    EXPECT_EQ(rule->by_set_pos, (std::vector<std::int16_t>{-1, 366}));
    EXPECT_EQ(rule->raw_extra, (std::vector<std::string>{"WKST=MO", "X-FOO=a=b"}));
}

TEST(Recurrence, UntilFormsAndRepeatedKeys) {
    struct Case {
        const char* text;
        const char* until;
        std::uint32_t interval;
        std::size_t by_day;
    };
    const Case cases[] = {
        {"FREQ=DAILY;UNTIL=20240315T103000Z", "2024-03-15T10:30:00Z", 1, 0},
        {"FREQ=DAILY;UNTIL=20240229", "2024-02-29T00:00:00Z", 1, 0},
        // A later scalar replaces the earlier one; list values accumulate.
        {"FREQ=WEEKLY;INTERVAL=3;INTERVAL=4294967295;BYDAY=MO;BYDAY=MO", nullptr, 4294967295u, 2},
        {"FREQ=YEARLY;FREQ=DAILY", nullptr, 1, 0},
    };
    for (const auto& c : cases) {
        const auto rule = parse_rrule(c.text);
        ASSERT_TRUE(rule.has_value()) << c.text;
        if (c.until) {
            EXPECT_EQ(rule->until, rrule_test_instant(c.until)) << c.text;
        } else {
            EXPECT_FALSE(rule->until.has_value()) << c.text;
        }
        EXPECT_EQ(rule->interval, c.interval) << c.text;
        EXPECT_EQ(rule->by_day.size(), c.by_day) << c.text;
    }
    EXPECT_EQ(parse_rrule("FREQ=YEARLY;FREQ=DAILY")->freq, Frequency::Daily);
}

TEST(Recurrence, RejectionTexts) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "RRULE sem FREQ obrigatório"},
        {"INTERVAL=2;COUNT=3", "RRULE sem FREQ obrigatório"},
        {"FREQ=hourly", "FREQ desconhecido: HOURLY"},
        {"FREQ=", "FREQ desconhecido: "},
        {"FREQ=DAILY;INTERVAL=0", "INTERVAL inválido: 0"},
        {"FREQ=DAILY;INTERVAL=4294967296", "INTERVAL inválido: 4294967296"},
        {"FREQ=DAILY;INTERVAL=-1", "INTERVAL inválido: -1"},
        {"FREQ=DAILY;COUNT= x1 ", "COUNT inválido: x1"},
        {"FREQ=DAILY;COUNT=+", "COUNT inválido: +"},
        {"FREQ=DAILY;UNTIL=20240315T103000", "UNTIL inválido: 20240315T103000"},
        {"FREQ=DAILY;UNTIL=20240230", "UNTIL inválido: 20240230"},
        {"FREQ=DAILY;UNTIL=2024031", "UNTIL inválido: 2024031"},
        {"FREQ=MONTHLY;BYMONTHDAY=1, 0 ,3", "BYMONTHDAY inválido: 0"},
        {"FREQ=MONTHLY;BYMONTHDAY=32", "BYMONTHDAY inválido: 32"},
        {"FREQ=MONTHLY;BYMONTHDAY=-300", "BYMONTHDAY inválido: -300"},
        {"FREQ=YEARLY;BYMONTH=-1", "BYMONTH inválido: -1"},
        {"FREQ=YEARLY;BYMONTH=13", "BYMONTH inválido: 13"},
        {"FREQ=YEARLY;BYSETPOS=367", "BYSETPOS inválido: 367"},
        {"FREQ=YEARLY;BYSETPOS=-40000", "BYSETPOS inválido: -40000"},
        // The first rejected value ends the parse, before a later FREQ is seen.
        {"COUNT=x;FREQ=DAILY", "COUNT inválido: x"},
        // The prefix is only dropped in capitals; otherwise "RRULE:FREQ" is a key of its own.
        {"rrule:FREQ=DAILY", "RRULE sem FREQ obrigatório"},
    };
    for (const auto& c : cases) {
        const auto rule = parse_rrule(c.text);
        ASSERT_FALSE(rule.has_value()) << c.text;
        EXPECT_EQ(rule.error().message(), c.message) << c.text;
    }
}

TEST(Recurrence, FormatWritesPartsInFixedOrder) {
    struct Case {
        const char* rule;
        const char* written;
    };
    const Case cases[] = {
        {"FREQ=DAILY;INTERVAL=1", "FREQ=DAILY"},
        {"BYSETPOS=-1;BYMONTHDAY=-2;BYMONTH=3;BYDAY=2TU;UNTIL=20240101;COUNT=5;INTERVAL=2;FREQ=MONTHLY",
         "FREQ=MONTHLY;INTERVAL=2;COUNT=5;UNTIL=20240101T000000Z;BYDAY=TU;BYMONTH=3;BYMONTHDAY=-2;BYSETPOS=-1"},
        {"FREQ=WEEKLY;WKST=SU;X-A=1", "FREQ=WEEKLY;WKST=SU;X-A=1"},
    };
    for (const auto& c : cases) {
        const auto rule = parse_rrule(c.rule);
        ASSERT_TRUE(rule.has_value()) << c.rule;
        EXPECT_EQ(format_rrule(*rule), c.written);
        const auto reread = parse_rrule(format_rrule(*rule));
        ASSERT_TRUE(reread.has_value()) << c.rule;
        EXPECT_EQ(*reread, *rule) << c.rule;
    }
    Recurrence zero_interval;
    zero_interval.interval = 0;
    EXPECT_EQ(format_rrule(zero_interval), "FREQ=DAILY");
}

}  // namespace
}  // namespace ondrel::mail::calendar
