#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/ical_reader.hpp"
#include "mail/calendar/ical_writer.hpp"

namespace ondrel::mail::calendar {
namespace {

constexpr std::string_view kWriterHead =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ondrel//PT-BR//EN\r\nCALSCALE:GREGORIAN\r\n";

time::UtcTime writer_test_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

CalendarEvent timed_event(std::string uid) {
    CalendarEvent event;
    event.uid = std::move(uid);
    event.start = writer_test_instant("2024-03-15T13:00:00Z");
    return event;
}

// The body lines of the single event of a written calendar, without BEGIN/END:VEVENT.
std::vector<std::string> event_lines(const std::string& written) {
    std::vector<std::string> lines;
    const std::size_t begin = written.find("BEGIN:VEVENT\r\n");
    const std::size_t end = written.find("END:VEVENT\r\n");
    std::size_t at = begin + 14;
    while (at < end) {
        const std::size_t crlf = written.find("\r\n", at);
        lines.push_back(written.substr(at, crlf - at));
        at = crlf + 2;
    }
    return lines;
}

TEST(ICalWriter, HeadAndMethod) {
    EXPECT_EQ(kWriterHead.size(), 79u);
    EXPECT_EQ(write_vcalendar({}), std::string(kWriterHead) + "END:VCALENDAR\r\n");

    struct Case {
        std::vector<std::optional<std::string>> methods;
        const char* method_line;
    };
    const Case cases[] = {
        {{std::nullopt, "", "REQUEST"}, nullptr},
        {{std::nullopt, "REPLY", "REQUEST"}, "METHOD:REPLY\r\n"},
        {{std::nullopt}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<CalendarEvent> events;
        for (const auto& method : c.methods) {
            events.push_back(timed_event("u"));
            events.back().method = method;
        }
        const std::string written = write_vcalendar(events);
        ASSERT_TRUE(written.starts_with(kWriterHead));
        const std::string after_head = written.substr(kWriterHead.size());
        if (c.method_line) {
            EXPECT_TRUE(after_head.starts_with(c.method_line)) << written;
        } else {
            EXPECT_EQ(written.find("METHOD"), std::string::npos) << written;
        }
    }
}

TEST(ICalWriter, TimeZoneBlocksOncePerZone) {
    std::vector<CalendarEvent> events(4, timed_event("u"));
    events[0].vtimezone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-A:1\r\nEND:VTIMEZONE\r\n";
    events[1].vtimezone = "BEGIN:VTIMEZONE\nTZID: europe/BERLIN\nX-B:2\nEND:VTIMEZONE\n";
    events[2].vtimezone = "BEGIN:VTIMEZONE\nX-C:3\nEND:VTIMEZONE";
    events[3].vtimezone = "BEGIN:VTIMEZONE\r\nX-C:3\r\nEND:VTIMEZONE";
    const std::string written = write_vcalendar(events);
    const std::string expected_zones = std::string(kWriterHead) +
                                       "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-A:1\r\nEND:VTIMEZONE\r\n"
                                       "BEGIN:VTIMEZONE\nX-C:3\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n";
    EXPECT_TRUE(written.starts_with(expected_zones)) << written;
}

TEST(ICalWriter, EventProperties) {
    struct Case {
        const char* name;
        CalendarEvent event;
        std::vector<std::string> lines;
    };
    std::vector<Case> cases;
    {
        CalendarEvent e = timed_event("utc");
        e.start_tzid = "utc";
        e.end = writer_test_instant("2024-03-15T14:00:00Z");
        e.summary = "a;b,c\\d\r\ne";
        e.class_ = "a;b,c";
        cases.push_back({"utc zone and escaping", e,
                         {"UID:utc", "DTSTART;TZID=UTC:20240315T130000Z", "DTEND;TZID=UTC:20240315T140000Z",
                          "SUMMARY:a\\;b\\,c\\\\d\\ne", "CLASS:a;b,c"}});
    }
    {
        CalendarEvent e = timed_event("zones");
        e.start_tzid = "America/Sao_Paulo";
        e.end = writer_test_instant("2024-03-15T14:00:00Z");
        e.end_tzid = "";
        e.exdates = {writer_test_instant("2024-03-22T13:00:00Z")};
        cases.push_back({"known zone, empty end zone", e,
                         {"UID:zones", "DTSTART;TZID=America/Sao_Paulo:20240315T100000",
                          "DTEND;TZID=UTC:20240315T140000Z", "EXDATE;TZID=America/Sao_Paulo:20240322T100000"}});
    }
    {
        CalendarEvent e = timed_event("mars");
        e.start_tzid = "Mars/Olympus";
        e.end = writer_test_instant("2024-03-15T14:00:00Z");
        cases.push_back({"unknown zone keeps digits", e,
                         {"UID:mars", "DTSTART;TZID=Mars/Olympus:20240315T130000",
                          "DTEND;TZID=Mars/Olympus:20240315T140000"}});
    }
    {
        CalendarEvent e = timed_event("allday");
        e.all_day = true;
        e.start = writer_test_instant("2024-03-15T00:00:00Z");
        e.end = writer_test_instant("2024-03-16T00:00:00Z");
        e.recurrence_id = writer_test_instant("2024-03-15T00:00:00Z");
        e.recurrence = *parse_rrule("FREQ=DAILY;UNTIL=20240320");
        e.exdates = {writer_test_instant("2024-03-17T00:00:00Z")};
        cases.push_back({"all day", e,
                         {"UID:allday", "DTSTART;VALUE=DATE:20240315", "DTEND;VALUE=DATE:20240316",
                          "RECURRENCE-ID;TZID=UTC:20240315T000000Z", "RRULE:FREQ=DAILY;UNTIL=20240320T000000Z",
                          "EXDATE;TZID=UTC:20240317T000000Z"}});
    }
    {
        CalendarEvent e = timed_event("people");
        e.organizer = Attendee{"org@example.com", PartStat::Accepted, "CHAIR", "Org"};
        e.attendees = {Attendee{"a@example.com", PartStat::Tentative, std::nullopt, "Silva, Ana"},
                       Attendee{"b@example.com", PartStat::NeedsAction, "", "O \"Bruno\""},
                       Attendee{"c@example.com", PartStat::Declined, std::nullopt, ""}};
        e.raw_lines = {"X-A:1\r", "BEGIN:VALARM", "END:VALARM"};
        cases.push_back({"attendees and kept lines", e,
                         {"UID:people", "DTSTART;TZID=UTC:20240315T130000Z",
                          "ORGANIZER;CN=Org;ROLE=CHAIR:mailto:org@example.com",
                          "ATTENDEE;CN=\"Silva, Ana\";PARTSTAT=TENTATIVE:mailto:a@example.com",
                          "ATTENDEE;CN=O 'Bruno';PARTSTAT=NEEDS-ACTION:mailto:b@example.com",
                          "ATTENDEE;PARTSTAT=DECLINED:mailto:c@example.com", "X-A:1", "BEGIN:VALARM",
                          "END:VALARM"}});
    }
    for (const auto& c : cases) {
        const std::vector<CalendarEvent> one = {c.event};
        EXPECT_EQ(event_lines(write_vcalendar(one)), c.lines) << c.name;
    }
}

TEST(ICalWriter, ReadBackGivesTheSameRecords) {
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:America/Sao_Paulo\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:-0300\r\n"
        "TZOFFSETTO:-0300\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const std::string source =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:REQUEST\r\n" + zone +
        "BEGIN:VEVENT\r\nUID:r1\r\nDTSTART;TZID=America/Sao_Paulo:20240105T090000\r\n"
        "DTEND;TZID=America/Sao_Paulo:20240105T100000\r\nRRULE:FREQ=WEEKLY;COUNT=10;BYDAY=FR;WKST=MO\r\n"
        "EXDATE;TZID=America/Sao_Paulo:20240112T090000\r\n"
        "SUMMARY:Revis\xC3\xA3o semanal\\, equipe \xE2\x80\x94 " + std::string(80, 'x') + "\r\n"
        "DESCRIPTION:linha 1\\nlinha 2\r\nLOCATION:Sala 3\\; bloco B\r\n"
        "ORGANIZER;CN=Ana:mailto:ana@example.com\r\n"
        "ATTENDEE;CN=\"Silva, Bruno\";PARTSTAT=ACCEPTED:mailto:bruno@example.com\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nDTSTAMP:20240101T000000Z\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:r1\r\nRECURRENCE-ID;TZID=America/Sao_Paulo:20240119T090000\r\n"
        "DTSTART;TZID=America/Sao_Paulo:20240119T110000\r\nSUMMARY:Movida\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:d1\r\nDTSTART;VALUE=DATE:20240201\r\nDTEND;VALUE=DATE:20240202\r\n"
        "SUMMARY:Feriado\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto first = parse_ics_events(source);
    ASSERT_EQ(first.size(), 3u);
    const std::string written = write_vcalendar(first);
    const auto second = parse_ics_events(written);
    EXPECT_EQ(second, first) << written;
    EXPECT_EQ(write_vcalendar(second), written);
}

}  // namespace
}  // namespace ondrel::mail::calendar
