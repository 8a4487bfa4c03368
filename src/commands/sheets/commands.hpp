#pragma once
// The CSV, JSON and Parquet commands of the spreadsheet, filled into the two spreadsheet areas the
// command table gives them.
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

// sheets_read_csv_file, sheets_export_csv, sheets_save_sheet_csv, sheets_open_autosave_csv.
void register_sheets_csv_data_commands(CommandSlots& slots);
// sheets_import_csv.
void register_sheets_csv_service_commands(CommandSlots& slots);
// open_xlsx, open_xlsx_meta, open_xlsx_progressive, read_sheet_cells, read_sheet_window.
void register_sheets_workbook_commands(CommandSlots& slots);
// save_xlsx.
void register_sheets_save_commands(CommandSlots& slots);
// recompute_after_edit.
void register_sheets_recompute_commands(CommandSlots& slots);
// autosave_xlsx_cmd, serialize_xlsx_for_autosave.
void register_sheets_autosave_commands(CommandSlots& slots);
// sheets_import_json, sheets_import_parquet, sheets_db_query.
void register_sheets_import_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands
