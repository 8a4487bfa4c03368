// Saving the front end's document: to a file, keeping the previous file as a version, or into
// memory for an autosave copy.
#include "core/tasks/blocking_task.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/model/model_serde.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/commands/fidelity_answer.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "storage/short_lived_connection.hpp"

namespace ondrel::app::commands::docs_area {
namespace {

namespace fs = std::filesystem;
namespace api = ondrel::docs::api;
using serde::Json;
using Connection = storage::sqlite::Connection;
using Warnings = std::vector<FidelityWarning>;

Answer save_docx(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto source = call.optional_arg<std::string>("source");
    if (!source) return std::unexpected(source.error());
    auto document = call.record_arg<docs::Document>("document");
    if (!document) return std::unexpected(document.error());
    auto embed_fonts = call.optional_record_arg<api::EmbedFonts>("embedFonts");
    if (!embed_fonts) return std::unexpected(embed_fonts.error());

    const historico::ContextoDoHistorico history{.pasta_de_dados = data_folder(call), .portatil = portable_mode(call)};
    return tasks::run_blocking_task([history, db = shared_database(call), target = fs::path(std::move(*path)),
                                     source = std::move(*source), document = std::move(*document),
                                     embed = *embed_fonts]() -> std::expected<Output, std::string> {
        const std::optional<fs::path> source_path = source ? std::optional<fs::path>(*source) : std::nullopt;
        const auto write_step = [&]() -> std::expected<Warnings, std::string> {
            return storage::with_short_lived_connection(
                history.pasta_de_dados, db, [&](Connection& connection) -> std::expected<Warnings, std::string> {
                    auto warnings = api::save_docx(target, source_path, document, &connection, embed);
                    if (!warnings) return std::unexpected(warnings.error().message());
                    return std::move(*warnings);
                });
        };
        auto warnings = historico::salvar_com_historico(history, target, write_step);
        if (!warnings) return std::unexpected(std::move(warnings.error()));
        return Output(fidelity_warnings_answer(*warnings));
    });
}

Answer serialize_docx_for_autosave(CommandCall& call) {
    auto document = call.record_arg<docs::Document>("document");
    if (!document) return std::unexpected(document.error());
    auto path = call.optional_arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto db = call.state<storage::DbState>("db");
    if (!db) return std::unexpected(db.error());
    return tasks::run_blocking_task([folder = data_folder(call), db = *db, document = std::move(*document),
                                     path = std::move(*path)]() -> std::expected<Output, std::string> {
        const auto serialize = [&](Connection* connection) -> std::expected<Output, std::string> {
            auto package = api::serialize_docx_for_autosave(document, path, connection);
            if (!package) return std::unexpected(package.error().message());
            return Output::bytes(std::vector<unsigned char>(package->begin(), package->end()));
        };
        // Without a path nothing of the database is needed: the package comes from the model alone.
        if (!path) return serialize(nullptr);
        return storage::with_short_lived_connection(folder, db,
                                                    [&](Connection& connection) { return serialize(&connection); });
    });
}

}  // namespace

void register_save_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "save_docx", save_docx);
    slots.fill(CommandArea::Docs, "serialize_docx_for_autosave", serialize_docx_for_autosave);
}

}  // namespace ondrel::app::commands::docs_area
