// Withdrawing a scheduled e-mail while it still waits, and opening an invitation attachment as
// the first complete event it holds.
#include <gtest/gtest.h>

#include "src/tests/organiser_fixture.hpp"
#include "storage/scheduled_emails.hpp"

namespace ondrel::app {
namespace {

using testing::OrganiserCommands;

TEST_F(OrganiserCommands, CancelScheduledOnlyWhilePending) {
    std::int64_t pending = 0;
    std::int64_t sent = 0;
    {
        auto g = guard();
        storage::ScheduledEmailRow row;
        row.account_email = "ana@x";
        row.to_json = R"(["b@x"])";
        row.send_at = "2026-06-01T12:00:00+00:00";
        row.created_at = row.send_at;
        pending = *storage::insert_scheduled_email(*g, row);
        row.status = "sent";
        sent = *storage::insert_scheduled_email(*g, row);
    }
    struct Case {
        std::string args;
        std::string answer;
    } cases[] = {
        {R"({"id":)" + std::to_string(pending) + "}", "ok: true"},
        {R"({"id":)" + std::to_string(pending) + "}", "ok: false"},
        {R"({"id":)" + std::to_string(sent) + "}", "ok: false"},
        {R"({"id":999})", "ok: false"},
        {R"({"id":"1"})", "invalid args `id` for command `mail_cancel_scheduled`: invalid type: string \"1\", expected i64"},
        {R"({})", "invalid args `id` for command `mail_cancel_scheduled`: command mail_cancel_scheduled missing required key id"},
    };
    for (const Case& c : cases) EXPECT_EQ(run("mail_cancel_scheduled", c.args), c.answer) << c.args;
    {
        auto g = guard();
        const auto rows = storage::list_scheduled_emails(*g);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ((*rows)[0].status, "cancelled");
        EXPECT_EQ((*rows)[1].status, "sent") << "a row the send loop finished keeps its outcome";
    }
    poison();
    EXPECT_EQ(run("mail_cancel_scheduled", R"({"id":1})"), "DB lock: " + std::string(testing::kPoisonText));
}

TEST_F(OrganiserCommands, ParseInviteTakesTheFirstCompleteEvent) {
    const std::string no_uid = "BEGIN:VEVENT\r\nDTSTART:20260601T090000Z\r\nSUMMARY:sem uid\r\nEND:VEVENT\r\n";
    const std::string first = "BEGIN:VEVENT\r\nUID:u-1\r\nDTSTART:20260601T120000Z\r\nSUMMARY:Revisão\r\nEND:VEVENT\r\n";
    const std::string second = "BEGIN:VEVENT\r\nUID:u-2\r\nDTSTART:20260602T120000Z\r\nSUMMARY:Outra\r\nEND:VEVENT\r\n";
    auto calendar = [](const std::string& events) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:REQUEST\r\n" + events + "END:VCALENDAR\r\n";
    };
    auto args = [](const std::string& ics) { return R"({"icsText":)" + serde::to_json_text(serde::Json(ics)) + "}"; };
    const std::string refused = "anexo .ics não contém VEVENT válido (esperava UID + DTSTART)";
    struct Case {
        const char* what;
        std::string ics;
        std::string uid;  // empty: refused
    } cases[] = {
        {"one event", calendar(first), "u-1"},
        {"an event without UID before a complete one", calendar(no_uid + first), "u-1"},
        {"two complete events", calendar(first + second), "u-1"},
        {"only an incomplete event", calendar(no_uid), ""},
        {"empty text", "", ""},
        {"not iCalendar", "olá", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = run("mail_parse_invite_ics", args(c.ics));
        if (c.uid.empty()) {
            EXPECT_EQ(answer, refused);
            continue;
        }
        ASSERT_TRUE(answer.starts_with("ok: ")) << answer;
        const auto event = serde::parse_json(answer.substr(4));
        ASSERT_TRUE(event) << answer;
        EXPECT_EQ((*event)["uid"].get_string(), c.uid);
        EXPECT_EQ((*event)["summary"].get_string(), "Revisão");
        EXPECT_EQ((*event)["start"].get_string(), "2026-06-01T12:00:00Z");
    }
    EXPECT_EQ(run("mail_parse_invite_ics", "{}"),
              "invalid args `icsText` for command `mail_parse_invite_ics`: command mail_parse_invite_ics missing "
              "required key icsText");
}

}  // namespace
}  // namespace ondrel::app
