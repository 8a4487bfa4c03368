#pragma once
// Registration of the PDF export commands.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands::pdf_engine_area {

void register_pdf_export_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands::pdf_engine_area
