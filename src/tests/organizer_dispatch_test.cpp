// The commands answered inside the dispatcher for the organiser and mail (the task list, the
// invitation's iCalendar text, the mailbox overview) and the jump-list task command, through a
// dispatcher in the test's process.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/jump_list.hpp"
#include "src/tests/dispatcher_call.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/recent_documents.hpp"
#include "storage/tasks.hpp"

namespace ondrel::app::commands {
namespace {
namespace fs = std::filesystem;
using serde::Json;

class OrganizerDispatch : public ::testing::Test {
protected:
    std::string call(const std::string& command, Json args = Json::object()) {
        return app::testing::call_outcome(*host_, dispatcher_, command, std::move(args));
    }
    storage::DbState& database() {
        if (!db_) {
            db_ = std::make_shared<storage::DbState>(std::move(*storage::open_database(temp_.path())));
            host_->state().manage(db_);
        }
        return *db_;
    }
    void insert(const storage::TaskRow& row) {
        auto connection = database().lock();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(storage::insert_task(**connection, row));
    }

    ondrel::testing::TempDir temp_;
    std::shared_ptr<storage::DbState> db_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

storage::TaskRow task(std::string title, std::optional<std::string> due, bool completed) {
    storage::TaskRow row;
    row.title = std::move(title);
    row.due_date = std::move(due);
    row.completed = completed;
    row.created_at = "2026-12-01T09:00:00Z";
    row.updated_at = "2026-12-02T09:00:00Z";
    return row;
}

TEST_F(OrganizerDispatch, TasksListOrdersRowsAndLeavesOutEmptyKeys) {
    insert(task("feita", "2026-12-01", true));
    insert(task("sem prazo", std::nullopt, false));
    storage::TaskRow full = task("com tudo", "2026-12-20", false);
    full.notes = "ligar antes";
    full.start_date = "2026-12-10";
    full.reminder_at = "2026-12-19T08:00:00Z";
    full.status = "inProgress";
    full.percent_complete = 40;
    insert(full);
    insert(task("mais cedo", "2026-12-15", false));

    // Parsed for the order, read as written for the keys and their order.
    const std::string answer = call("tasks_list", Json::object({{"limit", 10}}));
    auto rows = serde::parse_json(answer.substr(4));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < rows->size(); ++i) titles.emplace_back((*rows)[i]["title"].as_string());
    EXPECT_EQ(titles, (std::vector<std::string>{"mais cedo", "com tudo", "sem prazo", "feita"}));
    EXPECT_NE(answer.find(
              R"({"id":3,"title":"com tudo","due_date":"2026-12-20","completed":false,"notes":"ligar antes",)"
              R"("start_date":"2026-12-10","status":"inProgress","percent_complete":40,)"
              R"("reminder_at":"2026-12-19T08:00:00Z","created_at":"2026-12-01T09:00:00Z",)"
              R"("updated_at":"2026-12-02T09:00:00Z"})"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find(
              R"({"id":2,"title":"sem prazo","completed":false,"status":"notStarted","percent_complete":0,)"
              R"("created_at":"2026-12-01T09:00:00Z","updated_at":"2026-12-02T09:00:00Z"})"),
              std::string::npos)
        << answer;

    EXPECT_EQ(call("tasks_list", Json::object({{"limit", 0}})), "ok: []");
    EXPECT_EQ(call("tasks_list", Json::object({{"limit", 2}})).find("sem prazo"), std::string::npos);
}

TEST_F(OrganizerDispatch, TasksListRefusesABadLimit) {
    for (const Json& limit : {Json(-1), Json(1.5), Json("3"), Json(4294967296.0)}) {
        const std::string answer = call("tasks_list", Json::object({{"limit", limit}}));
        EXPECT_NE(answer.find("limit"), std::string::npos) << answer;
        EXPECT_FALSE(answer.starts_with("ok:")) << answer;
    }
    EXPECT_NE(call("tasks_list").find("limit"), std::string::npos);
}

TEST_F(OrganizerDispatch, CalendarAttachmentWritesOneEventPerRecord) {
    auto text_of = [&](Json events) {
        const std::string answer = call("calendar_build_attachment_ics", Json::object({{"events", std::move(events)}}));
        auto parsed = serde::parse_json(answer.substr(answer.starts_with("ok: ") ? 4 : 0));
        return parsed && parsed->is_string() ? std::string(parsed->as_string()) : answer;
    };
    const std::string empty = text_of(Json::array());
    EXPECT_NE(empty.find("BEGIN:VCALENDAR"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("BEGIN:VEVENT"), std::string::npos);

    Json two = Json::array();
    two.push_back(Json::object({{"uid", "a@ondrel"}, {"summary", "Reunião"}, {"start", "2026-12-18T10:00:00Z"}}));
    two.push_back(Json::object({{"uid", "b@ondrel"}, {"summary", "Almoço"}, {"start", "2026-12-19T12:00:00Z"}}));
    const std::string ics = text_of(two);
    EXPECT_LT(ics.find("UID:a@ondrel"), ics.find("UID:b@ondrel")) << ics;
    EXPECT_NE(ics.find("SUMMARY:Reunião"), std::string::npos);

    EXPECT_NE(call("calendar_build_attachment_ics", Json::object({{"events", "x"}})).find("events"), std::string::npos);
    EXPECT_NE(call("calendar_build_attachment_ics").find("events"), std::string::npos);
}

TEST_F(OrganizerDispatch, FetchMailboxAnswersTheFourEmptyFolders) {
    EXPECT_EQ(call("fetch_mailbox"),
              R"(ok: {"folders":[{"name":"Caixa de Entrada","path":"INBOX","messages":[],"unread_count":0},)"
              R"({"name":"Enviados","path":"Sent","messages":[],"unread_count":0},)"
              R"({"name":"Rascunhos","path":"Drafts","messages":[],"unread_count":0},)"
              R"({"name":"Lixeira","path":"Trash","messages":[],"unread_count":0}]})");
}

TEST_F(OrganizerDispatch, JumpListTaskRefusesModulesWithoutATask) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"mail", R"(módulo sem tarefa: "mail")"},
        {"Docs", R"(módulo sem tarefa: "Docs")"},
        {"", R"(módulo sem tarefa: "")"},
        {R"(a"b\c)", R"(módulo sem tarefa: "a\"b\\c")"},
    };
    for (const auto& [module, message] : refused) {
        EXPECT_EQ(call("jump_list_set_new_task", Json::object({{"module", module}, {"title", "Novo"}})), message);
    }
    EXPECT_NE(call("jump_list_set_new_task", Json::object({{"module", "docs"}})).find("title"), std::string::npos);
}

// Portable mode starts no thread and registers no hook, so nothing reaches the desktop's files.
TEST_F(OrganizerDispatch, PortableModeLeavesTheDesktopFilesAlone) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (temp_.path() / "xdg").c_str(), 1);
    start_jump_list(true);
    for (const std::string module : {"docs", "sheets", "slides"}) {
        EXPECT_EQ(call("jump_list_set_new_task", Json::object({{"module", module}, {"title", "Novo"}})), "ok: null");
    }
    {
        auto connection = database().lock();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(storage::touch_recent_document(**connection, temp_.path() / "a.docx", storage::RecentDocumentKind::Docx));
    }
    EXPECT_EQ(call("remove_recent_file", Json::object({{"path", (temp_.path() / "a.docx").string()}})), "ok: null");
    EXPECT_EQ(call("clear_recent_files_cmd"), "ok: 0");
    EXPECT_FALSE(fs::exists(temp_.path() / "xdg"));
    for (const auto& thread : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(thread.path() / "comm");
        std::string name;
        std::getline(comm, name);
        EXPECT_NE(name, "ondrel-jump-lis");
    }
    if (saved) {
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace ondrel::app::commands
