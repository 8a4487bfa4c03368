// Handlers of the spreadsheet open, save and data: cell windows, recalculation, imports and
// exports, database queries, what-if.
// Each handler is filled here with slots.fill(CommandArea::SheetsData, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_sheets_data_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
