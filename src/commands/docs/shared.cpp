#include "src/commands/docs/docs_commands.hpp"

#include "core/tasks/blocking_task.hpp"
#include "docs/model/model_serde.hpp"
#include "src/pasta_de_dados.hpp"
#include "storage/short_lived_connection.hpp"

namespace ondrel::app::commands::docs_area {

std::optional<std::filesystem::path> data_folder(const CommandCall& call) {
    if (const auto* folder = call.host().state().try_get<AppDataDir>()) return folder->path;
    return std::nullopt;
}

storage::DbState* shared_database(const CommandCall& call) { return call.host().state().try_get<storage::DbState>(); }

bool portable_mode(const CommandCall& call) {
    const auto* args = call.host().state().try_get<ProcessArgs>();
    return args != nullptr && is_portable_mode(args->args);
}

Answer with_own_database(const CommandCall& call, DatabaseBody body) {
    auto db = call.state<storage::DbState>("db");
    if (!db) return std::unexpected(db.error());
    return tasks::run_blocking_task(
        [folder = data_folder(call), db = *db, body = std::move(body)]() -> std::expected<Output, std::string> {
            return storage::with_short_lived_connection(folder, db, body);
        });
}

std::string document_json(const docs::Document& document) {
    std::string out;
    docs::serialize_document(out, document);
    return out;
}

Output document_output(const docs::Document& document) { return Output::json_text(document_json(document)); }

}  // namespace ondrel::app::commands::docs_area
