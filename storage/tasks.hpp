#pragma once
// The user's local task list: one list per installation, no account, no server. Deleting removes
// the row; ids are never reused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

inline constexpr std::uint32_t kDefaultTaskListLimit = 500;

// The status of a task that arrives without one (the column's default).
inline std::string_view default_task_status() { return "notStarted"; }

struct TaskRow {
    std::int64_t id = 0;
    std::string title;
    std::optional<std::string> due_date;
    bool completed = false;
    std::optional<std::string> notes;
    std::optional<std::string> start_date;
    std::string status{default_task_status()};
    std::int64_t percent_complete = 0;
    std::optional<std::string> reminder_at;
    std::string created_at;
    std::string updated_at;

    bool operator==(const TaskRow&) const = default;
};

// Open before completed, dated before undated, earliest due first, then by id; at most limit
// (500 when 0).
StorageResult<std::vector<TaskRow>> list_tasks(sqlite::Connection& connection, std::uint32_t limit);
// Ignores the row's id; returns the new one. Stores every value as given.
StorageResult<std::int64_t> insert_task(sqlite::Connection& connection, const TaskRow& row);
// Never changes created_at. No task with the id: the no-rows error.
StorageResult<void> update_task(sqlite::Connection& connection, const TaskRow& row);
StorageResult<bool> delete_task(sqlite::Connection& connection, std::int64_t id);

}  // namespace ondrel::storage
