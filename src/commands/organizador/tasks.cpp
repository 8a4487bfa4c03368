// tasks_upsert and tasks_delete: the back end decides insert or update by the id alone and owns
// both time-stamp columns.
#include "src/commands/organizador/frame.hpp"
#include "storage/organiser_serde.hpp"
#include "storage/tasks.hpp"

namespace ondrel::app::commands::organizador {

namespace {

Answer tasks_upsert(CommandCall& call) {
    auto task = call.record_arg_keys_once<storage::TaskRow>("task");
    if (!task) return std::unexpected(task.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    if (task->id < 0) {
        return std::unexpected("id de tarefa inválido: " + std::to_string(task->id) +
                               " (esperado 0 para inserir ou > 0 para atualizar)");
    }
    const std::string stamp = stamp_whole_seconds(now_utc());
    task->updated_at = stamp;
    auto id = with_locked_db(**db, kLockDb, [&](storage::sqlite::Connection& c) -> storage::StorageResult<std::int64_t> {
        if (task->id > 0) {
            auto updated = storage::update_task(c, *task);
            if (!updated) return std::unexpected(updated.error());
            return task->id;
        }
        task->created_at = stamp;
        return storage::insert_task(c, *task);
    });
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

Answer tasks_delete(CommandCall& call) {
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto deleted = with_locked_db(**db, kLockDb, [&](auto& c) { return storage::delete_task(c, *id); });
    if (!deleted) return std::unexpected(deleted.error());
    return serde::Json(*deleted);
}

}  // namespace

void register_task_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "tasks_upsert", tasks_upsert);
    slots.fill(CommandArea::Organiser, "tasks_delete", tasks_delete);
}

}  // namespace ondrel::app::commands::organizador
