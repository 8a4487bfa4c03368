// Handlers of the spreadsheet open, save and data: cell windows, recalculation, imports and
// exports, database queries, what-if.
// Each handler is filled here with slots.fill(CommandArea::SheetsData, "<name>", body); see
// dispatcher.hpp.
#include "serde/serde.hpp"
#include "sheets/api/construction.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/sheets/commands.hpp"
#include "src/commands/sheets_consulta/commands.hpp"
#include "src/commands/sheets_sqlite/commands.hpp"

namespace ondrel::app::commands {

void register_sheets_data_commands(CommandSlots& slots) {
    // A new workbook lives only in the front end until its first save: nothing enters the cache.
    slots.fill(CommandArea::SheetsData, "new_workbook",
               [](CommandCall&) -> Answer { return Output::json_text(serde::to_json(sheets::api::new_workbook())); });
    register_sheets_workbook_commands(slots);
    register_sheets_save_commands(slots);
    register_sheets_recompute_commands(slots);
    register_sheets_csv_data_commands(slots);
    register_sheets_import_commands(slots);
    register_sheets_consulta_data_commands(slots);
    register_sheets_sqlite_data_commands(slots);
}

}  // namespace ondrel::app::commands
