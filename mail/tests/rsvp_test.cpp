#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/ical_reader.hpp"
#include "mail/calendar/rsvp.hpp"

namespace ondrel::mail::calendar {
namespace {

time::UtcTime rsvp_test_instant(const char* rfc3339) { return *time::parse_rfc3339(rfc3339); }

std::string rsvp_lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

TEST(Rsvp, MessagesLineByLine) {
    const time::ManualClock clock(rsvp_test_instant("2026-06-01T09:00:00.75Z"));
    const std::string head = "BEGIN:VCALENDAR\r\nPRODID:-//Ondrel//RSVP 1.0//EN\r\nVERSION:2.0\r\n";
    struct Case {
        const char* name;
        std::string built;
        std::string expected;
    };
    const Case cases[] = {
        {"reply declined, named, no summary",
         build_rsvp_reply("u1", "org@x.test", "Me@X.test", "Ana \"A\", Lima:\r\n", PartStat::Declined, std::nullopt,
                          clock),
         head + rsvp_lines({"METHOD:REPLY", "BEGIN:VEVENT", "UID:u1", "DTSTAMP:20260601T090000Z",
                            "ORGANIZER:mailto:org@x.test", "ATTENDEE;CN=Ana A Lima;PARTSTAT=DECLINED:mailto:Me@X.test",
                            "END:VEVENT", "END:VCALENDAR"})},
        {"reply with a name of removed characters and a long summary",
         build_rsvp_reply("u1", "o@x", "a@x", "\",:", PartStat::Accepted, "a;b,c\\d\n" + std::string(200, 's'),
                          clock),
         head + rsvp_lines({"METHOD:REPLY", "BEGIN:VEVENT", "UID:u1", "DTSTAMP:20260601T090000Z", "ORGANIZER:mailto:o@x",
                            "ATTENDEE;CN=;PARTSTAT=ACCEPTED:mailto:a@x",
                            "SUMMARY:a\\;b\\,c\\\\d\\n" + std::string(200, 's'), "END:VEVENT", "END:VCALENDAR"})},
        {"counter with an end",
         build_rsvp_counter("u2", "o@x", "a@x", std::nullopt, rsvp_test_instant("2026-06-02T10:00:00.5Z"),
                            rsvp_test_instant("2026-06-02T11:00:00Z"), "", "outro dia", clock),
         head + rsvp_lines({"METHOD:COUNTER", "BEGIN:VEVENT", "UID:u2", "DTSTAMP:20260601T090000Z",
                            "DTSTART:20260602T100000Z", "DTEND:20260602T110000Z", "ORGANIZER:mailto:o@x",
                            "ATTENDEE;PARTSTAT=TENTATIVE:mailto:a@x", "SUMMARY:", "COMMENT:outro dia", "END:VEVENT",
                            "END:VCALENDAR"})},
        {"counter without an end",
         build_rsvp_counter("u2", "o@x", "a@x", "Ana", rsvp_test_instant("2026-06-02T10:00:00Z"), std::nullopt,
                            std::nullopt, std::nullopt, clock),
         head + rsvp_lines({"METHOD:COUNTER", "BEGIN:VEVENT", "UID:u2", "DTSTAMP:20260601T090000Z",
                            "DTSTART:20260602T100000Z", "ORGANIZER:mailto:o@x",
                            "ATTENDEE;CN=Ana;PARTSTAT=TENTATIVE:mailto:a@x", "END:VEVENT", "END:VCALENDAR"})},
        {"decline counter",
         build_decline_counter("u3", "o@x", "a@x", "Reunião", "não", clock),
         head + rsvp_lines({"METHOD:DECLINECOUNTER", "BEGIN:VEVENT", "UID:u3", "DTSTAMP:20260601T090000Z",
                            "ORGANIZER:mailto:o@x", "ATTENDEE:mailto:a@x", "SUMMARY:Reunião", "COMMENT:não",
                            "END:VEVENT", "END:VCALENDAR"})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST(Rsvp, InvitationHasOneMethodThirdLine) {
    for (const std::optional<std::string>& method : {std::optional<std::string>(), std::optional<std::string>("REPLY")}) {
        CalendarEvent event;
        event.uid = "inv";
        event.start = rsvp_test_instant("2026-06-01T09:00:00Z");
        event.method = method;
        const std::string text = build_invitation_request(event);
        EXPECT_TRUE(text.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:REQUEST\r\nPRODID:")) << text;
        EXPECT_EQ(text.find("METHOD:", text.find("METHOD:REQUEST") + 1), std::string::npos) << text;
        const auto read = parse_ics_events(text);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].method, "REQUEST");
    }
}

TEST(Rsvp, ApplyToEventUpdatesEveryMatchingAttendee) {
    CalendarEvent event;
    const Attendee waiting{"ana@x.test", PartStat::NeedsAction, {}, {}};
    event.attendees = {waiting, waiting, waiting};
    event.attendees[1].email = "bia@x.test";
    const auto updated = apply_rsvp_to_event(event, "  ANA@X.TEST ", PartStat::Accepted);
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(updated->attendees[0].partstat, PartStat::Accepted);
    EXPECT_EQ(updated->attendees[1].partstat, PartStat::NeedsAction);
    EXPECT_EQ(updated->attendees[2].partstat, PartStat::Accepted);
    EXPECT_EQ(event.attendees[0].partstat, PartStat::NeedsAction);
    EXPECT_FALSE(apply_rsvp_to_event(event, "nobody@x.test", PartStat::Accepted).has_value());
    EXPECT_FALSE(apply_rsvp_to_event(event, "   ", PartStat::Accepted).has_value());
}

TEST(Rsvp, AttendeeLines) {
    struct Case {
        const char* line;
        std::optional<Attendee> attendee;
    };
    const Case cases[] = {
        {"ATTENDEE;ROLE=OPT-PARTICIPANT:mailto:a@x", Attendee{"a@x", PartStat::NeedsAction, "OPT-PARTICIPANT", {}}},
        {"ATTENDEE;PARTSTAT=accepted:mailto:a@x", Attendee{"a@x", PartStat::Accepted, {}, {}}},
        {"ATTENDEE;PARTSTAT=ACCEPTED;PARTSTAT=DELEGATED:mailto:a@x", Attendee{"a@x", PartStat::Accepted, {}, {}}},
        {"  attendee;CN=\"Lima; Ana\":MAILTO: Ana@X.Test ", Attendee{"ana@x.test", PartStat::NeedsAction, {}, "Lima"}},
        {"ATTENDEE:ana@x.test", std::nullopt},
        {"ATTENDEE;CN=A:mailto:  ", std::nullopt},
        {"ATTENDEE;PARTSTAT= ACCEPTED :mailto:a@x", Attendee{"a@x", PartStat::Accepted, {}, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_attendee_line(c.line), c.attendee) << c.line;
    EXPECT_EQ(parse_partstat("needs-action"), PartStat::NeedsAction);
    EXPECT_FALSE(parse_partstat(" ACCEPTED").has_value());
}

}  // namespace
}  // namespace ondrel::mail::calendar
