#pragma once
// The word processor's commands, one file per group in this folder, and what they share: the
// data folder and database as the application state holds them, and the document as JSON. Every
// handler reads its arguments, calls one function of the document API and shapes the answer;
// bodies that read or write files run on the blocking pool.
#include <filesystem>
#include <functional>
#include <optional>

#include "docs/model/document.hpp"
#include "src/commands/dispatcher.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands::docs_area {

void register_open_commands(CommandSlots& slots);
void register_save_commands(CommandSlots& slots);
void register_file_commands(CommandSlots& slots);
void register_compare_merge_commands(CommandSlots& slots);
void register_conversion_commands(CommandSlots& slots);

// The data folder, when start-up registered one.
std::optional<std::filesystem::path> data_folder(const CommandCall& call);
// The shared database, when registered.
storage::DbState* shared_database(const CommandCall& call);
bool portable_mode(const CommandCall& call);

// Runs `body` on the blocking pool with a database connection of its own: parsing large files
// must not hold the shared lock that every other database command waits for.
using DatabaseBody = std::function<std::expected<Output, std::string>(storage::sqlite::Connection&)>;
Answer with_own_database(const CommandCall& call, DatabaseBody body);

// The document model as the compact JSON the front end reads.
Output document_output(const docs::Document& document);
std::string document_json(const docs::Document& document);

}  // namespace ondrel::app::commands::docs_area
