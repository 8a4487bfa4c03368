#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "core/time/format.hpp"
#include "mail/calendar/calendar_files.hpp"

namespace ondrel::mail::calendar {
namespace {

CalendarEvent file_test_event(std::string uid) {
    CalendarEvent event;
    event.uid = std::move(uid);
    event.summary = "Reunião";
    event.start = *time::parse_rfc3339("2026-06-01T09:00:00Z");
    return event;
}

TEST(CalendarFiles, ImportRepairsForeignBytesAndSkipsIncompleteEvents) {
    ondrel::testing::TempDir dir;
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> summaries;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one without start",
         "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:ok\r\nDTSTART:20260601T090000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:sem início\r\nEND:VEVENT\r\n",
         {"ok"}},
        {"latin-1", "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Reuni\xE3o\r\nDTSTART:20260601T090000Z\r\nEND:VEVENT\r\n",
         {"Reuni\xEF\xBF\xBDo"}},
    };
    for (const auto& c : cases) {
        const auto path = dir.path() / "agenda.ics";
        ondrel::testing::write_file(path, c.content);
        const auto events = import_ics_file(path.string());
        ASSERT_TRUE(events.has_value()) << c.name << ": " << events.error();
        std::vector<std::string> summaries;
        for (const auto& event : *events) summaries.push_back(event.summary);
        EXPECT_EQ(summaries, c.summaries) << c.name;
    }
    const std::string missing = (dir.path() / "nada.ics").string();
    EXPECT_EQ(import_ics_file(missing).error(), "falha ao ler " + missing + ": No such file or directory (os error 2)");
    EXPECT_EQ(import_ics_file(dir.path().string()).error(),
              "falha ao ler " + dir.path().string() + ": Is a directory (os error 21)");
}

TEST(CalendarFiles, ExportReplacesTheFileOrLeavesItAlone) {
    ondrel::testing::TempDir dir;
    const auto path = dir.path() / "saida.ics";
    ondrel::testing::write_file(path, std::string(10000, 'x'));

    const std::vector<CalendarEvent> two = {file_test_event("a"), file_test_event("b")};
    ASSERT_EQ(export_ics_file(path.string(), two), 2u);
    const auto back = import_ics_file(path.string());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, two);

    EXPECT_EQ(export_ics_file(path.string(), {}), 0u);
    EXPECT_EQ(ondrel::testing::read_file(path),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ondrel//PT-BR//EN\r\nCALSCALE:GREGORIAN\r\nEND:VCALENDAR\r\n");

    const std::string nowhere = (dir.path() / "falta" / "x.ics").string();
    EXPECT_EQ(export_ics_file(nowhere, two).error(),
              "falha ao escrever " + nowhere + ": No such file or directory (os error 2)");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "falta"));
}

TEST(CalendarFiles, LineBreaksInUnescapedValuesAreRefusedBeforeWriting) {
    ondrel::testing::TempDir dir;
    const auto path = dir.path() / "saida.ics";
    ondrel::testing::write_file(path, "antes");
    struct Case {
        const char* field;
        void (*spoil)(CalendarEvent&);
    };
    const Case cases[] = {
        {"uid", [](CalendarEvent& e) { e.uid = "x\r\nMETHOD:CANCEL"; }},
        {"attendees.cn",
         [](CalendarEvent& e) { e.attendees.push_back({"a@x", PartStat::Accepted, std::nullopt, "A\nB"}); }},
        {"organizer.email",
         [](CalendarEvent& e) { e.organizer = Attendee{"o@x\r", PartStat::Accepted, std::nullopt, std::nullopt}; }},
        {"status", [](CalendarEvent& e) { e.status = "OK\nATTENDEE:mailto:x@y"; }},
        {"start_tzid", [](CalendarEvent& e) { e.start_tzid = "Z\n"; }},
        {"raw_lines", [](CalendarEvent& e) { e.raw_lines = {"X-A:1\nX-B:2"}; }},
        {"recurrence.raw_extra",
         [](CalendarEvent& e) {
             e.recurrence = Recurrence{};
             e.recurrence->raw_extra = {"WKST=MO\r\n"};
         }},
    };
    for (const auto& c : cases) {
        std::vector<CalendarEvent> events = {file_test_event("ok"), file_test_event("bad")};
        c.spoil(events[1]);
        const auto written = export_ics_file(path.string(), events);
        ASSERT_FALSE(written.has_value()) << c.field;
        EXPECT_EQ(written.error(), std::string("evento inválido: o campo ") + c.field + " contém quebra de linha");
        EXPECT_EQ(ondrel::testing::read_file(path), "antes") << c.field;
    }
    // Escaped texts and a stray CR of a kept line are no refusal.
    CalendarEvent fine = file_test_event("ok");
    fine.summary = "a\r\nb";
    fine.raw_lines = {"X-A:1\r"};
    EXPECT_FALSE(event_line_break_error(fine).has_value());
}

}  // namespace
}  // namespace ondrel::mail::calendar
