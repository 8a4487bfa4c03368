#include "storage/tasks.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

StorageResult<std::vector<TaskRow>> list_tasks(sqlite::Connection& connection, std::uint32_t limit) {
    return detail::query_rows(
        connection,
        "SELECT id, title, due_date, completed, notes, start_date, status, percent_complete, reminder_at, created_at, "
        "updated_at FROM tasks ORDER BY completed ASC, due_date IS NULL, due_date ASC, id ASC LIMIT ?1",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            TaskRow row{.id = r.int64(),
                        .title = r.text(),
                        .due_date = r.optional_text(),
                        .completed = r.boolean(),
                        .notes = r.optional_text(),
                        .start_date = r.optional_text(),
                        .status = r.text(),
                        .percent_complete = r.int64(),
                        .reminder_at = r.optional_text(),
                        .created_at = r.text(),
                        .updated_at = r.text()};
            return r.finish(std::move(row));
        },
        limit == 0 ? kDefaultTaskListLimit : limit);
}

StorageResult<std::int64_t> insert_task(sqlite::Connection& connection, const TaskRow& row) {
    return detail::insert_returning_id(
        connection,
        "INSERT INTO tasks (title, due_date, completed, notes, start_date, status, percent_complete, reminder_at, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        row.title, row.due_date, row.completed, row.notes, row.start_date, row.status, row.percent_complete,
        row.reminder_at, row.created_at, row.updated_at);
}

StorageResult<void> update_task(sqlite::Connection& connection, const TaskRow& row) {
    return detail::update_existing(connection,
                                   "UPDATE tasks SET title = ?1, due_date = ?2, completed = ?3, notes = ?4, "
                                   "start_date = ?5, status = ?6, percent_complete = ?7, reminder_at = ?8, "
                                   "updated_at = ?9 WHERE id = ?10",
                                   row.title, row.due_date, row.completed, row.notes, row.start_date, row.status,
                                   row.percent_complete, row.reminder_at, row.updated_at, row.id);
}

StorageResult<bool> delete_task(sqlite::Connection& connection, std::int64_t id) {
    return detail::changes_a_row(connection, "DELETE FROM tasks WHERE id = ?1", id);
}

}  // namespace ondrel::storage
