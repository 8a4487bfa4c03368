// Tasks and local drafts as the front end saves and lists them.
#include <gtest/gtest.h>

#include <regex>

#include "src/tests/organiser_fixture.hpp"
#include "storage/mail_drafts.hpp"
#include "storage/tasks.hpp"

namespace ondrel::app {
namespace {

using testing::OrganiserCommands;

constexpr const char* kTask =
    R"({"task":{"id":%ID%,"title":"Relatório","completed":false,"created_at":"x","updated_at":"y"}})";

std::string task_args(std::int64_t id) {
    std::string text = kTask;
    return text.replace(text.find("%ID%"), 4, std::to_string(id));
}

bool is_whole_second_stamp(const std::string& text) {
    return std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"));
}

TEST_F(OrganiserCommands, TaskInsertStampsBothTimesAndFillsDefaults) {
    EXPECT_EQ(run("tasks_upsert", task_args(0)), "ok: 1");
    auto g = guard();
    auto rows = storage::list_tasks(*g, 0);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    const storage::TaskRow& row = rows->front();
    EXPECT_TRUE(is_whole_second_stamp(row.created_at)) << row.created_at;
    EXPECT_EQ(row.created_at, row.updated_at);
    EXPECT_EQ(row.status, "notStarted");
    EXPECT_EQ(row.percent_complete, 0);
    EXPECT_EQ(row.due_date, std::nullopt);
    EXPECT_EQ(row.notes, std::nullopt);
}

TEST_F(OrganiserCommands, TaskUpdateRewritesAllButCreationTime) {
    ASSERT_EQ(run("tasks_upsert", task_args(0)), "ok: 1");
    {
        auto g = guard();
        ASSERT_TRUE((*g).execute("UPDATE tasks SET created_at = 'antes', updated_at = 'antes'").has_value());
    }
    EXPECT_EQ(run("tasks_upsert", R"({"task":{"id":1,"title":"","completed":true,"status":"feito",
        "percent_complete":250,"notes":"n","created_at":"x","updated_at":"y"}})"),
              "ok: 1");
    auto g = guard();
    const storage::TaskRow row = storage::list_tasks(*g, 0)->front();
    EXPECT_EQ(row.created_at, "antes");
    EXPECT_TRUE(is_whole_second_stamp(row.updated_at));
    EXPECT_EQ(row.title, "");
    EXPECT_TRUE(row.completed);
    EXPECT_EQ(row.status, "feito");
    EXPECT_EQ(row.percent_complete, 250);
    EXPECT_EQ(row.notes, "n");
}

TEST_F(OrganiserCommands, TaskCommandRefusals) {
    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"tasks_upsert", task_args(-5), "id de tarefa inválido: -5 (esperado 0 para inserir ou > 0 para atualizar)"},
        {"tasks_upsert", task_args(42), "erro de consulta SQL: Query returned no rows"},
        {"tasks_upsert", R"({"task":{"id":0,"title":"t","completed":false,"created_at":""}})",
         "invalid args `task` for command `tasks_upsert`: missing field `updated_at`"},
        {"tasks_upsert", R"({"task":{"id":0,"title":"t","completed":1,"created_at":"","updated_at":""}})",
         "invalid args `task` for command `tasks_upsert`: "},
        {"tasks_upsert", R"({"task":{"id":0,"title":"t","completed":false,"status":null,"created_at":"","updated_at":""}})",
         "invalid args `task` for command `tasks_upsert`: "},
        {"tasks_upsert", R"({"task":[0,"t"]})", "invalid args `task` for command `tasks_upsert`: "},
        {"tasks_upsert", R"({"task":{"id":0,"title":"t","completed":false,"title":"u","created_at":"","updated_at":""}})",
         "invalid args `task` for command `tasks_upsert`: duplicate field `title`"},
        // A record with many keys besides its own (the front end's extras) is checked as well.
        {"tasks_upsert", R"({"task":{"id":0,"title":"t","completed":false,"created_at":"","updated_at":"",)"
                         R"("a":1,"b":1,"c":1,"d":1,"e":1,"f":1,"g":1,"h":1,"i":1,"j":1,"k":1,"l":1,"completed":true}})",
         "invalid args `task` for command `tasks_upsert`: duplicate field `completed`"},
        {"tasks_upsert", "{}", "invalid args `task` for command `tasks_upsert`: command tasks_upsert missing required key task"},
        {"tasks_delete", R"({"id":"7"})", "invalid args `id` for command `tasks_delete`: "},
        {"tasks_delete", R"({"id":7.0})", "invalid args `id` for command `tasks_delete`: "},
        {"tasks_delete", R"({"id":9223372036854775808})", "invalid args `id` for command `tasks_delete`: "},
        {"tasks_delete", "{}", "invalid args `id` for command `tasks_delete`: command tasks_delete missing required key id"},
    };
    for (const Case& c : cases) {
        const std::string outcome = run(c.command, c.args);
        EXPECT_TRUE(outcome.starts_with(c.error)) << c.args << " -> " << outcome;
    }
    auto g = guard();
    EXPECT_TRUE(storage::list_tasks(*g, 0)->empty());
}

TEST_F(OrganiserCommands, TaskDeleteAnswersWhetherARowWent) {
    ASSERT_EQ(run("tasks_upsert", task_args(0)), "ok: 1");
    EXPECT_EQ(run("tasks_delete", R"({"id":1})"), "ok: true");
    EXPECT_EQ(run("tasks_delete", R"({"id":1})"), "ok: false");
    EXPECT_EQ(run("tasks_delete", R"({"id":0})"), "ok: false");
    EXPECT_EQ(run("tasks_delete", R"({"id":-9223372036854775808})"), "ok: false");
    EXPECT_EQ(run("tasks_delete", R"({"id":9223372036854775807})"), "ok: false");
}

TEST_F(OrganiserCommands, APoisonedLockStopsTaskAndDraftCommandsButNotTheIdCheck) {
    ASSERT_EQ(run("tasks_upsert", task_args(0)), "ok: 1");
    poison();
    const std::string locked = "lock DB: " + std::string(testing::kPoisonText);
    EXPECT_EQ(run("tasks_delete", R"({"id":1})"), locked);
    EXPECT_EQ(run("tasks_upsert", task_args(0)), locked);
    EXPECT_EQ(run("mail_list_drafts", R"({"accountEmail":"a","limit":5})"), locked);
    EXPECT_TRUE(run("tasks_upsert", task_args(-1)).starts_with("id de tarefa inválido: -1 "));
    auto g = guard();
    EXPECT_EQ(storage::list_tasks(*g, 0)->size(), 1u);
}

std::string draft_args(std::int64_t id, const std::string& account, const std::string& updated, const char* html) {
    std::string text = R"({"draft":{"id":)" + std::to_string(id) + R"(,"account_email":")" + account +
                       R"(","to_addrs":"b@x","cc_addrs":"","bcc_addrs":"","subject":"s)" + updated +
                       R"(","body_text":"t","attachments_json":"[]","updated_at":")" + updated +
                       R"(","created_at":")" + updated + "\"";
    if (html != nullptr) text += R"(,"body_html":")" + std::string(html) + "\"";
    return text + "}}";
}

TEST_F(OrganiserCommands, DraftsSaveOverwriteAndList) {
    EXPECT_EQ(run("mail_save_draft", draft_args(0, "ana@x", "2026-01-01", nullptr)), "ok: 1");
    EXPECT_EQ(run("mail_save_draft", draft_args(0, "ana@x", "2026-01-01", nullptr)), "ok: 2");
    // An overwrite keeps the account and the first creation time.
    EXPECT_EQ(run("mail_save_draft", draft_args(1, "outra@x", "2026-03-01", "")), "ok: 1");
    EXPECT_EQ(run("mail_save_draft", draft_args(0, "ana@x", "2026-02-01", "<p>x</p>")), "ok: 3");

    EXPECT_EQ(run("mail_list_drafts", R"({"accountEmail":"ana@x","limit":2})"),
              R"(ok: [{"id":1,"account_email":"ana@x","to_addrs":"b@x","cc_addrs":"","bcc_addrs":"",)"
              R"("subject":"s2026-03-01","body_text":"t","body_html":"","attachments_json":"[]",)"
              R"("updated_at":"2026-03-01","created_at":"2026-01-01"},{"id":3,"account_email":"ana@x",)"
              R"("to_addrs":"b@x","cc_addrs":"","bcc_addrs":"","subject":"s2026-02-01","body_text":"t",)"
              R"("body_html":"<p>x</p>","attachments_json":"[]","updated_at":"2026-02-01","created_at":"2026-02-01"}])");
    const std::string third = run("mail_list_drafts", R"({"accountEmail":"ana@x","limit":3})");
    EXPECT_EQ(third.find("\"id\":2,"), third.rfind("\"id\":"));
    EXPECT_EQ(third.find("\"body_html\"", third.find("\"id\":2,")), std::string::npos);
    EXPECT_EQ(run("mail_list_drafts", R"({"accountEmail":"ana@x","limit":0})"), "ok: []");
    EXPECT_EQ(run("mail_list_drafts", R"({"accountEmail":"ANA@x","limit":5})"), "ok: []");
    EXPECT_EQ(run("mail_list_drafts", R"({"accountEmail":"ana@x","limit":4294967295})").substr(0, 5), "ok: [");
    EXPECT_EQ(run("mail_delete_draft", R"({"id":2})"), "ok: true");
    EXPECT_EQ(run("mail_delete_draft", R"({"id":2})"), "ok: false");
}

TEST_F(OrganiserCommands, DraftRefusals) {
    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"mail_save_draft", draft_args(999999, "a", "d", nullptr), "erro de consulta SQL: Query returned no rows"},
        {"mail_save_draft", draft_args(-5, "a", "d", nullptr), "erro de consulta SQL: Query returned no rows"},
        {"mail_save_draft", R"({"draft":{"id":0}})", "invalid args `draft` for command `mail_save_draft`: missing field `"},
        {"mail_list_drafts", R"({"accountEmail":"a"})",
         "invalid args `limit` for command `mail_list_drafts`: command mail_list_drafts missing required key limit"},
        {"mail_list_drafts", R"({"accountEmail":"a","limit":-1})", "invalid args `limit` for command `mail_list_drafts`: "},
        {"mail_list_drafts", R"({"accountEmail":"a","limit":2.5})", "invalid args `limit` for command `mail_list_drafts`: "},
        {"mail_list_drafts", R"({"accountEmail":"a","limit":4294967296})",
         "invalid args `limit` for command `mail_list_drafts`: "},
        {"mail_list_drafts", R"({"limit":1})", "invalid args `accountEmail` for command `mail_list_drafts`: "},
    };
    for (const Case& c : cases) {
        const std::string outcome = run(c.command, c.args);
        EXPECT_TRUE(outcome.starts_with(c.error)) << c.args << " -> " << outcome;
    }
    auto g = guard();
    EXPECT_TRUE(storage::list_mail_drafts(*g, "a", 10)->empty());
}

}  // namespace
}  // namespace ondrel::app
