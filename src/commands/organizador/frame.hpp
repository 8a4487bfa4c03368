#pragma once
// The frame of the organiser's local-store commands: each runs inside the dispatch call, takes the
// shared database connection for its own statements only and answers one plain message on
// failure. Two lock texts exist because the front end matches them per command family.
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/time/civil.hpp"
#include "src/commands/dispatcher.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands::organizador {

inline constexpr std::string_view kLockDb = "lock DB: ";
inline constexpr std::string_view kDbLock = "DB lock: ";

// "2026-03-05T14:07:09Z": tasks and most local rows.
std::string stamp_whole_seconds(time::UtcTime now);
// "2026-03-05T14:07:09.123+00:00": scheduled mail, templates, quick parts, categories.
std::string stamp_rfc3339_offset(time::UtcTime now);
// "20260305T140709Z": iCalendar texts.
std::string stamp_icalendar(time::UtcTime now);
// The current time, read once per call so that every column a call writes carries one value.
time::UtcTime now_utc();

// Runs `op` on the locked connection. A poisoned lock answers `lock_text` followed by the lock's
// error and runs nothing; a failed step answers its StorageError display text. The lock is given
// back before the caller answers.
template <class Op>
auto with_locked_db(storage::DbState& db, std::string_view lock_text, Op&& op)
    -> std::expected<typename std::invoke_result_t<Op, storage::sqlite::Connection&>::value_type, std::string> {
    auto connection = db.lock();
    if (!connection) return std::unexpected(std::string(lock_text) + connection.error().message());
    auto result = std::forward<Op>(op)(**connection);
    if (!result) return std::unexpected(result.error().message());
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
        return {};
    } else {
        return std::move(*result);
    }
}

void register_task_commands(CommandSlots& slots);
void register_draft_commands(CommandSlots& slots);
void register_template_commands(CommandSlots& slots);
void register_category_commands(CommandSlots& slots);
void register_provider_commands(CommandSlots& slots);
void register_scheduled_commands(CommandSlots& slots);
void register_invite_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands::organizador
