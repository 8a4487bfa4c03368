#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/ical_reader.hpp"

namespace ondrel::mail::calendar {
namespace {

time::UtcTime reader_test_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

std::string crlf_lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) out.append(line).append("\r\n");
    return out;
}

TEST(ICalReader, DateValues) {
    struct Case {
        const char* params;
        const char* value;
        std::optional<const char*> instant;
        bool all_day;
    };
    const Case cases[] = {
        {"DTSTART;VALUE=DATE", "20240315", "2024-03-15T00:00:00Z", true},
        {"DTSTART", " 20240315 ", "2024-03-15T00:00:00Z", true},
        {"DTSTART;VALUE=DATE-TIME", "20240315T100000", "2024-03-15T10:00:00Z", false},
        {"DTSTART", "20240315T100000Z", "2024-03-15T10:00:00Z", false},
        {"DTSTART;TZID=America/Sao_Paulo", "20240315T100000", "2024-03-15T13:00:00Z", false},
        {"DTSTART;TZID=Europe/Berlin", "20240315T100000", "2024-03-15T10:00:00Z", false},
        {"DTSTART;TZID=utc", "20240315T100000", "2024-03-15T10:00:00Z", false},
        {"DTSTART;TZID=America/Noronha", "20240315T100000", "2024-03-15T12:00:00Z", false},
        {"DTSTART;VALUE=DATE", "20240315T100000", std::nullopt, false},
        {"DTSTART", "20240315T100000Zx", std::nullopt, false},
        {"DTSTART", "20240230T100000", std::nullopt, false},
        {"DTSTART", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_date_value(c.params, c.value, std::nullopt);
        ASSERT_EQ(parsed.has_value(), c.instant.has_value()) << c.params << ":" << c.value;
        if (!parsed) continue;
        EXPECT_EQ(parsed->first, reader_test_instant(*c.instant)) << c.params << ":" << c.value;
        EXPECT_EQ(parsed->second, c.all_day) << c.params << ":" << c.value;
    }
}

const std::string kBerlinZone = crlf_lines({
    "BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:DAYLIGHT", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200",
    "DTSTART:19700329T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "END:DAYLIGHT", "BEGIN:STANDARD",
    "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "DTSTART:19701025T030000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
    "END:STANDARD", "END:VTIMEZONE",
});

TEST(ICalReader, ZoneOffsets) {
    struct Case {
        const char* zone;
        std::optional<std::string> vtimezone;
        const char* local;
        std::optional<std::int32_t> offset;
    };
    const Case cases[] = {
        // Observances compare by first onset only: the later onset wins in any month.
        {"Europe/Berlin", kBerlinZone, "2024-07-01T12:00:00Z", 3600},
        {"Europe/Berlin", kBerlinZone, "2024-01-01T12:00:00Z", 3600},
        // Before every onset: the first valid observance.
        {"Europe/Berlin", kBerlinZone, "1960-01-01T00:00:00Z", 7200},
        {"Europe/berlin", kBerlinZone, "2024-07-01T12:00:00Z", std::nullopt},
        {"America/Sao_Paulo", kBerlinZone, "2024-07-01T12:00:00Z", -10800},
        {"Asia/Kolkata", std::nullopt, "2024-07-01T12:00:00Z", std::nullopt},
        {"X/Odd",
         crlf_lines({"BEGIN:VTIMEZONE", "TZID:X/Odd", "BEGIN:STANDARD", "TZOFFSETTO:+0530", "DTSTART:19700101T000000",
                     "END:STANDARD", "BEGIN:STANDARD", "TZOFFSETTO:-013015", "DTSTART:20000101T000000", "END:STANDARD",
                     "BEGIN:STANDARD", "TZOFFSETTO:0200", "DTSTART:20100101T000000", "END:STANDARD",
                     "END:VTIMEZONE"}),
         "2024-01-01T00:00:00Z", -(3600 + 30 * 60 + 15)},
    };
    for (const auto& c : cases) {
        const auto vtimezone = c.vtimezone ? std::optional<std::string_view>(*c.vtimezone) : std::nullopt;
        EXPECT_EQ(resolve_zone_offset(c.zone, vtimezone, reader_test_instant(c.local)), c.offset)
            << c.zone << " " << c.local;
    }
}

TEST(ICalReader, EventsWithAlarmsExceptionsAndAttendees) {
    const std::string text = crlf_lines({
        "BEGIN:VCALENDAR",
        "METHOD:request",
        "BEGIN:VEVENT",
        "UID:first",
        "DTSTART;TZID=America/Sao_Paulo:20240315T100000",
        "DTEND;TZID=America/Sao_Paulo:20240315T110000",
        "SUMMARY:Reuni\xC3\xA3o\\, sala\\; 2",
        " 01\\ncom quebra",
        "\tfim",
        "DTSTAMP:20240301T000000Z",
        "X-CUSTOM;P=1:valor",
        "CLASS: PRIVATE ",
        "RRULE:FREQ=WEEKLY;BYDAY=FR",
        "EXDATE:20240101T100000Z,,20240108T100000Z",
        "EXDATE:bad",
        "ORGANIZER;CN=Ana:mailto:Ana@Example.com",
        "ATTENDEE;CN=\"Silva, Bruno\";ROLE=REQ-PARTICIPANT;PARTSTAT=accepted:MAILTO:bruno@example.com",
        "ATTENDEE;CN=Sem endereço:mailto:",
        "BEGIN:VALARM",
        "DESCRIPTION:alarme",
        "",
        "END:VALARM",
        "END:VEVENT",
        "BEGIN:VEVENT",
        "SUMMARY:sem uid",
        "DTSTART:20240101T000000Z",
        "END:VEVENT",
        "BEGIN:VTIMEZONE",
        "TZID:Europe/Berlin",
        "BEGIN:STANDARD",
        "TZOFFSETTO:+0100",
        "DTSTART:19701025T030000",
        "END:STANDARD",
        "END:VTIMEZONE",
        "BEGIN:VEVENT",
        "UID:second",
        "DTSTART;VALUE=DATE:20240320",
        "RRULE:FREQ=SOMETIMES",
        "RECURRENCE-ID;TZID=Europe/Berlin:20240320T100000",
        "END:VEVENT",
        "BEGIN:VEVENT",
        "UID:bad start",
        "DTSTART:tomorrow",
        "END:VEVENT",
        "END:VCALENDAR",
    });
    const auto events = parse_ics_events(text);
    ASSERT_EQ(events.size(), 2u);

    const CalendarEvent& first = events[0];
    EXPECT_EQ(first.uid, "first");
    EXPECT_EQ(first.method, "REQUEST");
    EXPECT_EQ(first.summary, "Reuni\xC3\xA3o, sala; 201\ncom quebrafim");
    EXPECT_EQ(first.start, reader_test_instant("2024-03-15T13:00:00Z"));
    EXPECT_EQ(first.end, reader_test_instant("2024-03-15T14:00:00Z"));
    EXPECT_EQ(first.start_tzid, "America/Sao_Paulo");
    EXPECT_FALSE(first.all_day);
    EXPECT_EQ(first.class_, "PRIVATE");
    EXPECT_TRUE(first.description.empty());
    ASSERT_TRUE(first.recurrence.has_value());
    EXPECT_EQ(first.recurrence->by_day, std::vector{Weekday::Fri});
    EXPECT_EQ(first.exdates, (std::vector{reader_test_instant("2024-01-01T10:00:00Z"),
                                          reader_test_instant("2024-01-08T10:00:00Z")}));
    ASSERT_TRUE(first.organizer.has_value());
    EXPECT_EQ(first.organizer->email, "ana@example.com");
    EXPECT_EQ(first.organizer->cn, "Ana");
    ASSERT_EQ(first.attendees.size(), 1u);
    // The comma of a quoted name stays in it: parameters split at ";" only.
    EXPECT_EQ(first.attendees[0].cn, "Silva, Bruno");
    EXPECT_EQ(first.attendees[0].role, "REQ-PARTICIPANT");
    EXPECT_EQ(first.attendees[0].partstat, PartStat::Accepted);
    EXPECT_FALSE(first.vtimezone.has_value());
    EXPECT_EQ(first.raw_lines, (std::vector<std::string>{"DTSTAMP:20240301T000000Z", "X-CUSTOM;P=1:valor",
                                                         "EXDATE:bad", "BEGIN:VALARM", "DESCRIPTION:alarme", "",
                                                         "END:VALARM"}));

    const CalendarEvent& second = events[1];
    EXPECT_EQ(second.uid, "second");
    EXPECT_TRUE(second.all_day);
    EXPECT_EQ(second.start, reader_test_instant("2024-03-20T00:00:00Z"));
    EXPECT_FALSE(second.recurrence.has_value());
    EXPECT_EQ(second.recurrence_id, reader_test_instant("2024-03-20T09:00:00Z"));
    EXPECT_EQ(second.recurrence_id_tzid, "Europe/Berlin");
    ASSERT_TRUE(second.vtimezone.has_value());
    EXPECT_TRUE(second.vtimezone->starts_with("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"));
    EXPECT_TRUE(second.vtimezone->ends_with("END:VTIMEZONE\r\n"));
}

TEST(ICalReader, MethodAndZoneAreThoseKnownWhenTheEventBegins) {
    const std::string text = crlf_lines({
        "BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "DTSTART:20240101T000000Z", "END:VEVENT", "METHOD:CANCEL",
        "METHOD: ", "BEGIN:VEVENT", "UID:b", "DTSTART:20240101T000000Z", "BEGIN:VEVENT", "UID:c",
        "DTSTART:20240102T000000Z", "END:VEVENT", "BEGIN:VEVENT", "UID:unterminated", "DTSTART:20240101T000000Z",
    });
    const auto events = parse_ics_events(text);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].uid, "a");
    EXPECT_FALSE(events[0].method.has_value());
    // A BEGIN:VEVENT inside an event drops the one being built.
    EXPECT_EQ(events[1].uid, "c");
    EXPECT_EQ(events[1].method, "CANCEL");
}

TEST(ICalReader, LoneLineFeedsAndForeignTextDoNotStopTheReader) {
    const std::string text =
        "BEGIN:VEVENT\nUID:x\nDTSTART:99991231T235959Z\nSUMMARY:caf\xE9\n ORGANIZER\nEND:VEVENT\n";
    const auto events = parse_ics_events(text);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].start, reader_test_instant("9999-12-31T23:59:59Z"));
    EXPECT_EQ(events[0].summary, "caf\xE9ORGANIZER");
}

}  // namespace
}  // namespace ondrel::mail::calendar
