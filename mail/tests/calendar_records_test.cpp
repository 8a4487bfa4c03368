#include <gtest/gtest.h>

#include <string>

#include "core/time/format.hpp"
#include "mail/calendar/event.hpp"
#include "serde/serde.hpp"

namespace ondrel::mail::calendar {
namespace {

time::UtcTime record_test_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

template <class T>
std::expected<T, serde::Error> read_record(const std::string& text) {
    const auto json = serde::parse_json(text);
    if (!json) return std::unexpected(serde::Error("JSON de teste inválido"));
    return serde::from_json<T>(*json);
}

TEST(CalendarRecords, EventWritesOnlyWhatItHolds) {
    CalendarEvent event;
    event.uid = "u";
    event.summary = "s";
    event.start = record_test_instant("2026-06-01T09:00:00Z");
    EXPECT_EQ(serde::to_json(event), R"({"uid":"u","summary":"s","start":"2026-06-01T09:00:00Z"})");

    event.start = record_test_instant("2026-06-01T09:00:00.25Z");
    event.location = "sala";
    event.class_ = "PRIVATE";
    event.etag = "";
    event.recurrence = Recurrence{};
    event.recurrence->freq = Frequency::Weekly;
    event.recurrence->until = record_test_instant("2026-12-01T00:00:00Z");
    event.recurrence->by_day = {Weekday::Mon, Weekday::Fri};
    event.recurrence->by_month_day = {-1};
    event.attendees = {Attendee{"a@x", PartStat::NeedsAction, std::nullopt, std::nullopt}};
    event.organizer = Attendee{"o@x", PartStat::Accepted, "CHAIR", "Org"};
    event.method = "REQUEST";
    EXPECT_EQ(serde::to_json(event),
              R"({"uid":"u","summary":"s","start":"2026-06-01T09:00:00.250Z",)"
              R"("recurrence":{"freq":"weekly","interval":1,"until":"2026-12-01T00:00:00Z","by_day":["mon","fri"],)"
              R"("by_month_day":[-1]},"attendees":[{"email":"a@x","partstat":"needs-action"}],)"
              R"("organizer":{"email":"o@x","cn":"Org","partstat":"accepted","role":"CHAIR"},"etag":"",)"
              R"("location":"sala","class":"PRIVATE","method":"REQUEST"})");
    const auto back = read_record<CalendarEvent>(serde::to_json(event));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, event);
}

TEST(CalendarRecords, EventReading) {
    const auto event = read_record<CalendarEvent>(
        R"({"uid":"u","summary":"s","start":"2026-06-01T09:00:00-03:00","end":null,"x-unknown":1,)"
        R"("attendees":[["b@x",null,"tentative"]]})");
    ASSERT_TRUE(event.has_value()) << event.error().message();
    EXPECT_EQ(event->start, record_test_instant("2026-06-01T12:00:00Z"));
    EXPECT_FALSE(event->end.has_value());
    EXPECT_FALSE(event->all_day);
    ASSERT_EQ(event->attendees.size(), 1u);
    EXPECT_EQ(event->attendees[0].partstat, PartStat::Tentative);
    EXPECT_EQ(serde::to_json(*event), R"({"uid":"u","summary":"s","start":"2026-06-01T12:00:00Z",)"
                                      R"("attendees":[{"email":"b@x","partstat":"tentative"}]})");

    struct Case {
        const char* json;
        const char* fragment;
    };
    const Case failures[] = {
        {R"({"summary":"s","start":"2026-06-01T09:00:00Z"})", "missing field `uid`"},
        {R"({"uid":"u","summary":"s","start":"2026-06-01T09:00:00Z","description":null})", "invalid type"},
        {R"({"uid":"u","summary":"s","start":"2026-06-01T09:00:00Z","attendees":[{"email":"a","partstat":"NEEDS-ACTION"}]})",
         "NEEDS-ACTION"},
        {R"({"uid":"u","summary":"s","start":"2026-06-01T09:00:00Z","all_day":1})", "invalid type"},
        {R"("texto")", "struct CalendarEvent"},
    };
    for (const auto& c : failures) {
        const auto read = read_record<CalendarEvent>(c.json);
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_NE(read.error().message().find(c.fragment), std::string::npos) << read.error().message();
    }
}

TEST(CalendarRecords, RecurrenceReading) {
    struct Case {
        const char* json;
        const char* error;  // fragment of the refusal, or nullptr when it reads
        const char* written;
    };
    const Case cases[] = {
        {R"({"freq":"weekly","interval":1})", nullptr, R"({"freq":"weekly","interval":1})"},
        {R"({"freq":{"daily":null},"interval":0,"count":null,"by_month":[13],"x":1})", nullptr,
         R"({"freq":"daily","interval":0,"by_month":[13]})"},
        {R"({"freq":"yearly","interval":2,"until":"2026-01-01T00:00:00+03:00","by_set_pos":[-1],"by_month_day":[-31],"raw_extra":["WKST=MO"]})",
         nullptr,
         R"({"freq":"yearly","interval":2,"until":"2025-12-31T21:00:00Z","by_month_day":[-31],"by_set_pos":[-1],"raw_extra":["WKST=MO"]})"},
        {R"(["monthly",3])", nullptr, R"({"freq":"monthly","interval":3})"},
        {R"({"freq":"weekly"})", "missing field `interval`", nullptr},
        {R"({})", "missing field `freq`", nullptr},
        {R"({"freq":"WEEKLY","interval":1})", "WEEKLY", nullptr},
        {R"({"freq":"weekly","interval":1,"by_day":["MO"]})", "MO", nullptr},
        {R"({"freq":"weekly","interval":1,"by_day":null})", "invalid type", nullptr},
        {R"({"freq":"weekly","interval":1.0})", "invalid type", nullptr},
        {R"({"freq":"weekly","interval":-1})", "invalid value", nullptr},
        {R"({"freq":"weekly","interval":1,"by_month":[256]})", "invalid value", nullptr},
        {R"(["monthly"])", "invalid length 1, expected struct Recurrence with 9 elements", nullptr},
        {R"(["daily",1,null,null,[],[],[],[],[],5])", "fewer elements in array", nullptr},
    };
    for (const auto& c : cases) {
        const auto read = read_record<Recurrence>(c.json);
        if (c.error) {
            ASSERT_FALSE(read.has_value()) << c.json;
            EXPECT_NE(read.error().message().find(c.error), std::string::npos) << read.error().message();
            continue;
        }
        ASSERT_TRUE(read.has_value()) << c.json << ": " << read.error().message();
        EXPECT_EQ(serde::to_json(*read), c.written) << c.json;
    }
}

}  // namespace
}  // namespace ondrel::mail::calendar
