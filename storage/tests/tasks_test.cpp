#include <gtest/gtest.h>

#include "storage/tasks.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::count_rows;
using testing::migrated_database;

TaskRow task(std::string title, std::optional<std::string> due, bool completed) {
    TaskRow row;
    row.title = std::move(title);
    row.due_date = std::move(due);
    row.completed = completed;
    row.created_at = "2026-06-01T09:00:00Z";
    row.updated_at = row.created_at;
    return row;
}

std::vector<std::string> titles(const std::vector<TaskRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.title);
    return out;
}

TEST(Tasks, ListingPutsOpenThenDatedThenEarliestThenOldest) {
    sqlite::Connection db = migrated_database();
    for (const TaskRow& row : {task("E", std::nullopt, true), task("C", std::nullopt, false),
                               task("B", "2026-03-01", false), task("D", "2025-12-01", true),
                               task("A", "2026-01-02", false), task("A2", "2026-01-02", false)}) {
        ASSERT_TRUE(insert_task(db, row));
    }
    const std::pair<std::uint32_t, std::vector<std::string>> cases[] = {
        {0, {"A", "A2", "B", "C", "D", "E"}},
        {2, {"A", "A2"}},
    };
    for (const auto& [limit, expected] : cases) EXPECT_EQ(titles(*list_tasks(db, limit)), expected) << limit;
}

TEST(Tasks, LimitZeroMeansFiveHundred) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(db.execute_batch(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 510) "
        "INSERT INTO tasks (title, created_at, updated_at) SELECT 't' || i, 'c', 'u' FROM n;"));
    EXPECT_EQ(list_tasks(db, 0)->size(), 500u);
}

TEST(Tasks, ValuesComeBackAsStoredWithoutChecks) {
    sqlite::Connection db = migrated_database();
    TaskRow row = task("Relatório", "2026-07-01T12:00:00Z", true);
    row.notes = "rever";
    row.start_date = "2026-06-20T00:00:00Z";
    row.status = "emAlgumLugar";
    row.percent_complete = 250;
    row.reminder_at = "2026-06-30T09:00:00Z";
    auto id = insert_task(db, row);
    ASSERT_TRUE(id.has_value());
    row.id = *id;
    EXPECT_EQ(*list_tasks(db, 0), std::vector<TaskRow>{row});
    EXPECT_EQ(count_rows(db, "SELECT completed FROM tasks"), 1);

    ASSERT_TRUE(db.execute("UPDATE tasks SET completed = 5"));
    EXPECT_TRUE(list_tasks(db, 0)->front().completed);

    ASSERT_TRUE(db.execute("INSERT INTO tasks (title, created_at, updated_at) VALUES ('padrão', 'c', 'u')"));
    EXPECT_EQ(list_tasks(db, 0)->front().status, default_task_status());
    EXPECT_EQ(default_task_status(), "notStarted");
}

TEST(Tasks, UpdateKeepsCreationAndDeletedIdsAreGoneForGood) {
    sqlite::Connection db = migrated_database();
    auto id = insert_task(db, task("primeira", std::nullopt, false));
    TaskRow changed = task("renomeada", "2026-01-01", true);
    changed.id = *id;
    changed.created_at = "2030-01-01T00:00:00Z";
    changed.updated_at = "2026-06-02T00:00:00Z";
    ASSERT_TRUE(update_task(db, changed));
    TaskRow expected = changed;
    expected.created_at = "2026-06-01T09:00:00Z";
    EXPECT_EQ(list_tasks(db, 0)->front(), expected);

    EXPECT_TRUE(*delete_task(db, *id));
    EXPECT_FALSE(*delete_task(db, *id));
    auto missing = update_task(db, changed);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "erro de consulta SQL: Query returned no rows");
    EXPECT_GT(*insert_task(db, task("nova", std::nullopt, false)), *id);
}

TEST(Tasks, CalendarEtagCacheExistsEmpty) {
    sqlite::Connection db = migrated_database();
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM calendar_event_etags"), 0);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM pragma_index_list('calendar_event_etags') "
                             "WHERE name = 'idx_calendar_event_etags_account'"),
              1);
}

}  // namespace
}  // namespace ondrel::storage
