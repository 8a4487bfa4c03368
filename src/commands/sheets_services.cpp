// Handlers of the spreadsheet workbook services and analysis: charts, pivots, sparklines, solver,
// filters, audit preparation, protection, query sources.
// Each handler is filled here with slots.fill(CommandArea::SheetsServices, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_sheets_services_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
