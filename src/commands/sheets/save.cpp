#include "src/commands/sheets/save.hpp"

#include "core/tasks/blocking_task.hpp"
#include "sheets/api/save.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/commands/fidelity_answer.hpp"
#include "src/commands/sheets/commands.hpp"
#include "storage/short_lived_connection.hpp"

namespace ondrel::app {
namespace sheets_cache {

std::expected<std::vector<FidelityWarning>, std::string> save_workbook(SaveRequest request, WorkbookCache& cache,
                                                                       const historico::ContextoDoHistorico& history,
                                                                       storage::DbState* shared_db) {
    using Warnings = std::vector<FidelityWarning>;
    std::optional<WorkbookHandle> cached;
    std::optional<std::filesystem::path> source;
    if (request.source_path && !request.source_path->empty()) {
        cached = cache.get_for_save(*request.source_path);
        source = std::filesystem::path(*request.source_path);
    }
    const sheets::Workbook* snapshot = cached ? cached->get() : nullptr;
    const auto write_step = [&]() -> std::expected<Warnings, std::string> {
        return storage::with_short_lived_connection(
            history.pasta_de_dados, shared_db,
            [&](storage::sqlite::Connection& connection) -> std::expected<Warnings, std::string> {
                auto saved = sheets::save_xlsx_reconciled(request.path, snapshot, source, std::move(request.workbook),
                                                          connection);
                if (!saved) return std::unexpected(saved.error().message());
                return std::move(saved->report);
            });
    };
    return historico::salvar_com_historico(history, request.path, write_step);
}

}  // namespace sheets_cache

namespace commands {
namespace {

Answer save_xlsx(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto source = call.optional_arg<std::string>("sourcePath");
    if (!source) return std::unexpected(std::move(source.error()));
    auto workbook = call.record_arg<sheets::Workbook>("workbook");
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    auto cache = call.state<sheets_cache::WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));

    const historico::ContextoDoHistorico history{.pasta_de_dados = docs_area::data_folder(call),
                                                 .portatil = docs_area::portable_mode(call)};
    return tasks::run_blocking_task(
        [request = sheets_cache::SaveRequest{std::filesystem::path(std::move(*path)), std::move(*source),
                                             std::move(*workbook)},
         cache = *cache, history, db = docs_area::shared_database(call)]() mutable -> std::expected<Output, std::string> {
            auto warnings = sheets_cache::save_workbook(std::move(request), *cache, history, db);
            if (!warnings) return std::unexpected(std::move(warnings.error()));
            return Output(fidelity_warnings_answer(*warnings));
        });
}

}  // namespace

void register_sheets_save_commands(CommandSlots& slots) { slots.fill(CommandArea::SheetsData, "save_xlsx", save_xlsx); }

}  // namespace commands
}  // namespace ondrel::app
