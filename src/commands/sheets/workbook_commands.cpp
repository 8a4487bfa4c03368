// The commands that bring a workbook into the spreadsheet and read its cells: open_xlsx,
// open_xlsx_meta and open_xlsx_progressive (under the database lock, each leaving a timing event
// for the bridge's latency), read_sheet_cells and read_sheet_window (no database, no event).
// Every body runs in place on its worker, after handing the worker's queue to another thread.
#include "core/log/log.hpp"
#include "core/tasks/pools.hpp"
#include "serde/serde.hpp"
#include "src/commands/sheets/cell_readers.hpp"
#include "src/commands/sheets/commands.hpp"
#include "src/commands/sheets/open_services.hpp"
#include "storage/db_state.hpp"

#include <chrono>

namespace ondrel::app::commands {
namespace {

using sheets_cache::WorkbookCache;

constexpr std::string_view kPerfTarget = "perf";

// An open command: the path, the database and the cache, the service under the database lock,
// the timing event, then the answer serialised.
template <class Service>
Answer open_command(CommandCall& call, std::string_view message, Service service) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(std::move(db.error()));
    auto cache = call.state<WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));

    const std::uint64_t entered = sheets_cache::epoch_us();
    auto timed = tasks::block_in_place([&] {
        return sheets_cache::run_with_db_lock_timed(
            **db, [&](storage::sqlite::Connection& connection) { return service(*path, connection, **cache); });
    });
    log::warn(kPerfTarget, message,
              {{"epoch_us_entrada", entered},
               {"epoch_us_saida", sheets_cache::epoch_us()},
               {"us_parse", timed.us_parse},
               {"ok", timed.result.has_value()}});
    if (!timed.result) return std::unexpected(std::move(timed.result.error()));
    return Output::json_text(serde::to_json(*timed.result));
}

struct SheetArgs {
    std::string path;
    std::uint64_t sheet = 0;
    WorkbookCache* cache = nullptr;
};

std::expected<SheetArgs, std::string> sheet_args(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto sheet = call.arg<std::uint64_t>("sheetIdx");
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    auto cache = call.state<WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));
    return SheetArgs{std::move(*path), *sheet, *cache};
}

Answer read_sheet_cells(CommandCall& call) {
    auto args = sheet_args(call);
    if (!args) return std::unexpected(std::move(args.error()));
    auto rows = tasks::block_in_place(
        [&] { return sheets_cache::read_sheet_cells_from_cache(*args->cache, args->path, args->sheet); });
    if (!rows) return std::unexpected(std::move(rows.error()));
    return Output::json_text(serde::to_json(*rows));
}

Answer read_sheet_window(CommandCall& call) {
    auto args = sheet_args(call);
    if (!args) return std::unexpected(std::move(args.error()));
    sheets_cache::WindowRequest request;
    for (auto [key, field] : {std::pair{"row0", &request.row0}, std::pair{"col0", &request.col0},
                              std::pair{"rows", &request.rows}, std::pair{"cols", &request.cols}}) {
        auto value = call.arg<std::uint32_t>(key);
        if (!value) return std::unexpected(std::move(value.error()));
        *field = *value;
    }
    auto gesture = call.optional_arg<bool>("gesto");
    if (!gesture) return std::unexpected(std::move(gesture.error()));
    auto window = tasks::block_in_place([&] {
        return sheets_cache::read_sheet_window_from_cache(*args->cache, args->path, args->sheet, request,
                                                          gesture->value_or(false));
    });
    if (!window) return std::unexpected(std::move(window.error()));
    return Output::json_text(serde::to_json(*window));
}

}  // namespace

void register_sheets_workbook_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "open_xlsx", [](CommandCall& call) {
        return open_command(call, "BUG-456 epoch da ponte do open_xlsx", &sheets_cache::open_xlsx_into_cache);
    });
    slots.fill(CommandArea::SheetsData, "open_xlsx_meta", [](CommandCall& call) {
        return open_command(call, "BUG-456 epoch da ponte do open_xlsx_meta", &sheets_cache::open_xlsx_meta_into_cache);
    });
    slots.fill(CommandArea::SheetsData, "open_xlsx_progressive", [](CommandCall& call) {
        return open_command(call, "ADR-071 epoch da ponte do open_xlsx_progressive",
                            &sheets_cache::open_xlsx_progressive_into_cache);
    });
    slots.fill(CommandArea::SheetsData, "read_sheet_cells", read_sheet_cells);
    slots.fill(CommandArea::SheetsData, "read_sheet_window", read_sheet_window);
}

}  // namespace ondrel::app::commands
