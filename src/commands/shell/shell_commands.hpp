#pragma once
// The application's own commands (settings, recent documents, autosave copies, logs and crash
// reports, system information, file checks), one file per group in this folder, and what they
// share: the data folder and the database lock, with the texts the front end sees when either
// is unavailable.
#include <expected>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

#include "src/commands/dispatcher.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {

// Called by register_app_commands (app.cpp).
void register_shell_commands(CommandSlots& slots);

void register_settings_commands(CommandSlots& slots);
void register_recent_commands(CommandSlots& slots);
void register_autosave_commands(CommandSlots& slots);
void register_log_commands(CommandSlots& slots);
void register_system_info_commands(CommandSlots& slots);
void register_file_check_commands(CommandSlots& slots);
void register_rename_commands(CommandSlots& slots);
void register_association_commands(CommandSlots& slots);
void register_desktop_commands(CommandSlots& slots);

// Bodies that the table files to other areas: autotexto_listar (word processor, docs.cpp) and
// suporte_contexto (account and support, conta.cpp).
Answer autotexto_listar(CommandCall& call);
Answer suporte_contexto(CommandCall& call);

inline constexpr std::string_view kDataDirMissing = "pasta de dados do app não registrada";

// A copy of the data folder, or the message for a missing one.
std::expected<std::filesystem::path, std::string> data_dir_of(const CommandCall& call);

// Runs `op` on the locked application database and turns its storage error into the message.
// A poisoned lock answers "lock DB: " with the lock's text and leaves the poison in place.
template <class Op>
auto with_database(const CommandCall& call, Op&& op)
    -> std::expected<typename std::invoke_result_t<Op, storage::sqlite::Connection&>::value_type, std::string> {
    auto state = call.state<storage::DbState>("db");
    if (!state) return std::unexpected(state.error());
    auto connection = (*state)->lock();
    if (!connection) return std::unexpected("lock DB: " + connection.error().message());
    auto result = std::forward<Op>(op)(**connection);
    if (!result) return std::unexpected(result.error().message());
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace ondrel::app::commands
