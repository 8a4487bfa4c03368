#include "src/commands/docs/docs_commands.hpp"

#include "docs/model/model_serde.hpp"
#include "src/pasta_de_dados.hpp"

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

std::string document_json(const docs::Document& document) {
    std::string out;
    docs::serialize_document(out, document);
    return out;
}

Output document_output(const docs::Document& document) { return Output::json_text(document_json(document)); }

}  // namespace ondrel::app::commands::docs_area
