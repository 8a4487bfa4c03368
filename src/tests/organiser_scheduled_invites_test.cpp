// Withdrawing a scheduled e-mail while it still waits, and opening an invitation attachment as
// the first complete event it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/tests/test_process.hpp"
#include "src/commands/organizador/scheduler.hpp"
#include "src/tests/organiser_fixture.hpp"
#include "storage/scheduled_emails.hpp"

namespace ondrel::app {
namespace {

using testing::OrganiserCommands;

// The loop started by the first scheduling, against an empty provider table: whatever it takes
// fails without a connection, which shows the pass ran.
struct SchedulingFixture {
    std::shared_ptr<commands::SchedulerHandle> handle = std::make_shared<commands::SchedulerHandle>();
    std::shared_ptr<commands::SchedulerLazy> lazy;

    SchedulingFixture(platform::Host& host, const std::filesystem::path& data_dir) {
        mail::ScheduledSendConfig config;
        config.interval = std::chrono::minutes(10);  // only a wake makes a second pass
        config.providers = {};
        lazy = std::make_shared<commands::SchedulerLazy>(data_dir, config);
        host.state().manage(handle);
        host.state().manage(lazy);
    }
};

std::string input_args(const std::string& fields) {
    return R"({"input":{"account_email":"ana@x","to":["b@x"],"subject":"s","body_text":"t",)" + fields + "}}";
}

TEST_F(OrganiserCommands, ScheduleEmailChecksThenStoresAndStartsTheLoop) {
    SchedulingFixture scheduling(*host_, temp_.path());
    const std::string bad_time = "send_at invalido (use ISO 8601, ex.: 2026-06-01T09:00:00Z): ";
    struct Refusal {
        std::string args, error;
    } refusals[] = {
        {R"({"input":{"account_email":"ana@x","to":[],"subject":"s","body_text":"t","send_at":"2030-01-01T00:00:00Z"}})",
         "lista 'to' vazia — agendamento requer ao menos 1 destinatario"},
        {input_args(R"("send_at":"2030-06-01T09:00:00")"), bad_time + "premature end of input"},
        {input_args(R"("send_at":"2030-06-01X09:00:00Z")"), bad_time + "input contains invalid characters"},
        {input_args(R"("send_at":"2030-02-30T09:00:00Z")"), bad_time + "input is out of range"},
        {input_args(R"("send_at":"2030-06-01T09:00:00Z amanhã")"), bad_time + "trailing input"},
        {input_args(R"("send_at":"2030-06-01T09:00:00Z","cc":null)"), "invalid args `input` for command `mail_schedule_email`: "},
        {R"({"input":{"account_email":"ana@x","subject":"s","body_text":"t","send_at":"2030-01-01T00:00:00Z"}})",
         "invalid args `input` for command `mail_schedule_email`: missing field `to`"},
        {"{}", "invalid args `input` for command `mail_schedule_email`: command mail_schedule_email missing required key input"},
    };
    for (const Refusal& r : refusals) EXPECT_TRUE(run("mail_schedule_email", r.args).starts_with(r.error)) << r.args;
    EXPECT_EQ(run("mail_list_scheduled", "{}"), "ok: []") << "a refusal stores nothing";
    EXPECT_FALSE(scheduling.lazy->started()) << "nor starts the loop";

    EXPECT_EQ(run("mail_schedule_email", input_args(R"("cc":["c@x",""],"send_at":"2030-06-01T09:00:00.25-03:00")")), "ok: 1");
    EXPECT_TRUE(scheduling.lazy->started());
    EXPECT_FALSE(scheduling.lazy->ensure_started(*scheduling.handle)) << "one loop per process";
    const std::string listed = run("mail_list_scheduled", "{}");
    EXPECT_TRUE(listed.starts_with(
        R"(ok: [{"id":1,"account_email":"ana@x","to":["b@x"],"cc":["c@x",""],"bcc":[],"subject":"s","body_text":"t",)"
        R"("body_html":null,"send_at":"2030-06-01T12:00:00.250+00:00","created_at":")"))
        << listed;
    EXPECT_TRUE(listed.ends_with(R"(","status":"pending","last_error":null,"sent_at":null}])")) << listed;

    // A time already past is due at once: the wake runs a pass without waiting for the interval.
    EXPECT_EQ(run("mail_schedule_email", input_args(R"("send_at":"2020-01-01T00:00:00Z")")), "ok: 2");
    const std::string failed =
        R"("status":"failed","last_error":"erro SMTP: nao foi possivel detectar provider para 'ana@x'")";
    EXPECT_TRUE(testing_support::wait_until([&] { return run("mail_list_scheduled", "{}").find(failed) != std::string::npos; },
                                            std::chrono::seconds(10)))
        << run("mail_list_scheduled", "{}");
    {
        auto g = guard();
        ASSERT_TRUE(g->execute("UPDATE scheduled_emails SET to_json = 'não é json' WHERE id = 1"));
    }
    EXPECT_NE(run("mail_list_scheduled", "{}").find(R"("to":[],"cc":["c@x",""])"), std::string::npos)
        << "an unreadable stored list shows as empty";
    poison();
    EXPECT_EQ(run("mail_list_scheduled", "{}"), "DB lock: " + std::string(testing::kPoisonText));
    EXPECT_EQ(run("mail_schedule_email", input_args(R"("send_at":"2030-01-01T00:00:00Z")")),
              "DB lock: " + std::string(testing::kPoisonText));
}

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
