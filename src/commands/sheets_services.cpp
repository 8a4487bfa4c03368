// Handlers of the spreadsheet workbook services and analysis: charts, pivots, sparklines, solver,
// filters, audit preparation, protection, query sources.
// Each handler is filled here with slots.fill(CommandArea::SheetsServices, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"
#include "src/commands/sheets/commands.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/commands/sheets_consulta/commands.hpp"
#include "src/commands/sheets_sqlite/commands.hpp"

namespace ondrel::app::commands {

void register_sheets_services_commands(CommandSlots& slots) {
    // Drops everything the cache keeps for the path; a path that is not cached changes nothing.
    slots.fill(CommandArea::SheetsServices, "close_workbook_cache", [](CommandCall& call) -> Answer {
        auto path = call.arg<std::string>("path");
        if (!path) return std::unexpected(std::move(path.error()));
        auto cache = call.state<sheets_cache::WorkbookCache>("cache");
        if (!cache) return std::unexpected(std::move(cache.error()));
        (*cache)->remove(*path);
        return Output::null();
    });
    register_sheets_csv_service_commands(slots);
    register_sheets_autosave_commands(slots);
    register_sheets_consulta_service_commands(slots);
    register_sheets_sqlite_service_commands(slots);
}

}  // namespace ondrel::app::commands
