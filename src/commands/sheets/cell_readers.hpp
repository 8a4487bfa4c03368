#pragma once
// Rows and windows of cells of a workbook kept in the cache. A workbook that is not cached whole
// gives the one sheet asked for (sheet store, or parsed alone) or is opened whole under the path's
// lock, so a read never parses a file that the background parse is parsing already. An SQLite
// database path is read whole as a workbook of its tables.
#include "sheets/api/cell_window.hpp"
#include "src/commands/sheets/background_parse.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::app::sheets_cache {

struct WindowRequest {
    std::uint32_t row0 = 0;
    std::uint32_t col0 = 0;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
};

// Every row of the sheet, as stored.
std::expected<std::vector<sheets::Row>, std::string> read_sheet_cells_from_cache(
    WorkbookCache& cache, std::string_view path, std::uint64_t index, const ParseSpawner& spawn = parse_pool_spawner());

// The window of the sheet; `gesture` says the read answers a user action and must not wait for a
// running background parse.
std::expected<sheets::SheetWindow, std::string> read_sheet_window_from_cache(
    WorkbookCache& cache, std::string_view path, std::uint64_t index, const WindowRequest& request, bool gesture,
    const ParseSpawner& spawn = parse_pool_spawner());

// The window with its format table (when on), the workbook's data tables of the sheet, and the
// sheet's structures when the window starts at row 0.
sheets::SheetWindow window_of_cached_sheet(const WindowRequest& request, const sheets::Workbook& workbook,
                                           const sheets::Sheet& sheet);

// True when the file name's extension is db, sqlite or sqlite3 (ASCII letters in any case).
bool is_sqlite_path(std::string_view path);

// The database read whole as a workbook; its sheets become the base of later saves when the
// registry has none for the database yet.
std::expected<sheets::Workbook, std::string> open_sqlite_for_cells(std::string_view path);

}  // namespace ondrel::app::sheets_cache
