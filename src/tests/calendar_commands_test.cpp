// The calendar file and meeting-planner commands as the front end calls them (`lumaro invoke`).
#include <gtest/gtest.h>

#include <string>

#include "core/tests/temp_dir.hpp"
#include "src/tests/command_runner.hpp"

namespace ondrel::app {
namespace {

using testing::AppHome;

TEST(CalendarCommands, ImportExportAndFreeBusy) {
    AppHome home;
    testing::InvokeRunner runner(home);
    const auto source = home.root() / "agenda.ics";
    ondrel::testing::write_file(source,
                                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Caf\xE9\r\n"
                                "DTSTART;TZID=America/Sao_Paulo:20260601T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const auto imported = runner.call({"calendar_import_ics", R"({"filePath":")" + source.string() + R"("})"});
    ASSERT_TRUE(imported.ok) << imported.error();
    EXPECT_EQ(imported.text(), "{\"imported\":1,\"events\":[{\"uid\":\"a\",\"summary\":\"Caf\xEF\xBF\xBD\","
                               "\"start\":\"2026-06-01T12:00:00Z\",\"start_tzid\":\"America/Sao_Paulo\"}]}");

    const auto target = home.root() / "saida.ics";
    const std::string events = imported.value.find("events") ? serde::to_json_text(*imported.value.find("events")) : "";
    const auto exported =
        runner.call({"calendar_export_ics", R"({"filePath":")" + target.string() + R"(","events":)" + events + "}"});
    ASSERT_TRUE(exported.ok) << exported.error();
    EXPECT_EQ(exported.text(), "1");
    EXPECT_NE(ondrel::testing::read_file(target).find("DTSTART;TZID=America/Sao_Paulo:20260601T090000\r\n"),
              std::string::npos);

    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    const Case refusals[] = {
        {"calendar_import_ics", R"({"filePath":")" + (home.root() / "x.ics").string() + R"("})",
         "falha ao ler " + (home.root() / "x.ics").string() + ": No such file or directory (os error 2)"},
        {"calendar_export_ics",
         R"({"filePath":")" + target.string() +
             R"(","events":[{"uid":"a\nMETHOD:CANCEL","summary":"s","start":"2026-06-01T09:00:00Z"}]})",
         "evento inválido: o campo uid contém quebra de linha"},
        {"mail_get_free_busy",
         R"({"attendees":[],"rangeStart":"2026-06-01T09:00:00Z","rangeEnd":"2026-06-01T08:00:00Z"})",
         "range_end deve ser posterior a range_start"},
    };
    for (const auto& c : refusals) {
        const auto reply = runner.call({c.command, c.args});
        EXPECT_FALSE(reply.ok) << c.command;
        EXPECT_EQ(reply.error(), c.error) << c.command;
    }
    const auto missing = runner.call({"calendar_export_ics", R"({"filePath":"x.ics","events":[{"uid":"a"}]})"});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error().find("events"), std::string::npos) << missing.error();

    const auto planner = runner.call(
        {"mail_get_free_busy",
         R"({"attendees":[{"email":"a@x","events":[{"uid":"1","summary":"s","start":"2026-06-01T09:00:00Z","end":"2026-06-01T10:00:00Z"}]}],)"
         R"("rangeStart":"2026-06-01T09:00:00Z","rangeEnd":"2026-06-01T11:00:00Z","slotMinutes":null})"});
    ASSERT_TRUE(planner.ok) << planner.error();
    EXPECT_NE(planner.text().find(R"("suggestedSlotStart":"2026-06-01T10:00:00+00:00")"), std::string::npos)
        << planner.text();
}

}  // namespace
}  // namespace ondrel::app
