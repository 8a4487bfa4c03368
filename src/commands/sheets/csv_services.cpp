// The CSV commands of the spreadsheet: a file read whole as text, CSV text parsed into a sheet,
// one sheet of a saved workbook exported as CSV, a sheet sent by the front end saved as CSV or TSV,
// and a CSV recovery copy reopened as a one-sheet workbook. The file rules live in sheets/; these
// handlers pick the file, the delimiter and the name, and shape the answer. Every write goes
// through a temporary file and a rename, so a failed write leaves the user's earlier file whole.
#include "core/fs/atomic_write.hpp"
#include "core/tasks/pools.hpp"
#include "core/text/utf8.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/reader/reader.hpp"
#include "src/autosave.hpp"
#include "src/commands/sheets/commands.hpp"
#include "storage/db_state.hpp"
#include "storage/recent_documents.hpp"

#include <memory>

namespace ondrel::app::commands {

namespace {

namespace fs = std::filesystem;
using serde::Json;

std::expected<void, std::string> write_csv(const fs::path& out_path, std::string_view text) {
    auto written = ondrel::fs::write_file_atomically(out_path, text);
    if (!written) return std::unexpected("falha ao escrever '" + out_path.string() + "': " + written.error().message());
    return {};
}

// The workbook as saved at `path`, read under the database lock as the open command reads it
// (the open records the file among the recent documents).
std::expected<sheets::Workbook, std::string> open_saved_workbook(storage::DbState& db, const fs::path& path) {
    auto connection = db.lock();
    if (!connection) return std::unexpected("lock DB: " + connection.error().message());
    auto bytes = sheets::read_data_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto workbook = sheets::reader::read_workbook(std::make_shared<const std::string>(std::move(*bytes)), std::nullopt);
    if (!workbook) return std::unexpected(workbook.error().display());
    if (const auto kind = storage::recent_document_kind(path)) storage::register_recent_document(**connection, path, *kind);
    return std::move(*workbook);
}

std::expected<void, std::string> export_sheet_csv(storage::DbState& db, const fs::path& path, const std::string& sheet_name,
                                                  const fs::path& out_path) {
    auto workbook = open_saved_workbook(db, path);
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    for (const sheets::Sheet& sheet : workbook->sheets) {
        if (sheet.name == sheet_name) return write_csv(out_path, sheets::sheet_to_csv(sheet, U','));
    }
    return std::unexpected("planilha '" + sheet_name + "' não encontrada no workbook.");
}

std::expected<void, std::string> save_sheet_csv(const sheets::Sheet& sheet, const fs::path& out_path) {
    if (auto refusal = sheets::partial_sheet_refusal(sheet)) return std::unexpected(std::move(*refusal));
    return write_csv(out_path, sheets::sheet_to_csv(sheet, sheets::csv_delimiter_for(out_path)));
}

// The sheet name of a recovery copy: its document's name when the file name is an autosave name.
std::string recovery_sheet_name(const fs::path& path) {
    const std::string file_name = path.filename().string();
    if (!text::is_valid_utf8(file_name)) return "Plan1";
    const auto parsed = autosave::parse_autosave_file_name(file_name);
    return parsed ? sheets::autosave_sheet_name(parsed->base) : std::string("Plan1");
}

std::expected<sheets::Workbook, std::string> open_recovery_csv(const fs::path& path) {
    auto sheet = sheets::open_autosave_csv(path, recovery_sheet_name(path));
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    // A new workbook with no sheet of its own: the copy's sheet is its only one.
    return sheets::workbook_with_sheet(sheets::default_workbook(), std::move(*sheet));
}

Answer read_csv_file(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto encoding = call.record_arg<sheets::CsvEncoding>("encoding");
    if (!encoding) return std::unexpected(std::move(encoding.error()));
    auto text = tasks::block_in_place([&] { return sheets::read_csv_file(*path, *encoding); });
    if (!text) return std::unexpected(std::move(text.error()));
    return Json(std::move(*text));
}

Answer export_csv(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto sheet = call.arg<std::string>("sheet");
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    auto out_path = call.arg<std::string>("outPath");
    if (!out_path) return std::unexpected(std::move(out_path.error()));
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(std::move(db.error()));
    auto done = tasks::block_in_place([&] { return export_sheet_csv(**db, *path, *sheet, *out_path); });
    if (!done) return std::unexpected(std::move(done.error()));
    return Output::null();
}

Answer save_sheet_csv_command(CommandCall& call) {
    auto sheet = call.record_arg<sheets::Sheet>("sheet");
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    auto out_path = call.arg<std::string>("outPath");
    if (!out_path) return std::unexpected(std::move(out_path.error()));
    auto done = tasks::block_in_place([&] { return save_sheet_csv(*sheet, *out_path); });
    if (!done) return std::unexpected(std::move(done.error()));
    return Output::null();
}

Answer open_autosave_csv_command(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto workbook = tasks::block_in_place([&] { return open_recovery_csv(*path); });
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    return Output::json_text(serde::to_json(*workbook));
}

Answer import_csv_command(CommandCall& call) {
    auto text = call.arg<std::string>("csvText");
    if (!text) return std::unexpected(std::move(text.error()));
    auto options = call.record_arg<sheets::CsvImportOptions>("options");
    if (!options) return std::unexpected(std::move(options.error()));
    auto sheet = sheets::import_csv(*text, *options);
    if (!sheet) return std::unexpected(sheet.error().message());
    return Output::json_text(serde::to_json(*sheet));
}

}  // namespace

void register_sheets_csv_data_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "sheets_read_csv_file", read_csv_file);
    slots.fill(CommandArea::SheetsData, "sheets_export_csv", export_csv);
    slots.fill(CommandArea::SheetsData, "sheets_save_sheet_csv", save_sheet_csv_command);
    slots.fill(CommandArea::SheetsData, "sheets_open_autosave_csv", open_autosave_csv_command);
}

void register_sheets_csv_service_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsServices, "sheets_import_csv", import_csv_command);
}

}  // namespace ondrel::app::commands
