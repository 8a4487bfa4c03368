#include "src/commands/sheets/cell_readers.hpp"

#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"
#include "sheets/sqlite_file/abertura.hpp"
#include "src/commands/sheets_sqlite/bases.hpp"

#include <mutex>

namespace ondrel::app::sheets_cache {
namespace {

// What a read answers from: the whole cached workbook, or one sheet of a workbook not cached whole.
struct FoundSheet {
    WorkbookHandle workbook;
    SheetHandle lone;
};

std::expected<WorkbookHandle, std::string> open_whole_under_path_lock(WorkbookCache& cache, std::string_view path,
                                                                      bool sqlite) {
    auto path_mutex = cache.path_lock(path);
    std::lock_guard held(*path_mutex);
    if (auto cached = cache.get(path)) return *cached;
    std::expected<sheets::Workbook, std::string> workbook = std::unexpected(std::string());
    if (sqlite) {
        workbook = open_sqlite_for_cells(path);
    } else {
        auto opened = sheets::open_workbook_path(std::filesystem::path(std::string(path)));
        if (opened) {
            workbook = std::move(*opened);
        } else {
            workbook = std::unexpected(opened.error().message());
        }
    }
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    auto snapshot = sheets::opening_snapshot(*workbook);
    cache.insert(CacheKind::hot, path, std::move(*workbook), std::move(snapshot));
    if (auto cached = cache.get(path)) return *cached;
    return std::unexpected("o parse de " + std::string(path) + " não sobreviveu ao cache");
}

std::expected<FoundSheet, std::string> find_sheet(WorkbookCache& cache, std::string_view path, std::uint64_t index,
                                                  bool gesture, const ParseSpawner& spawn) {
    cache.set_sheet_in_view(path, index);
    std::optional<WorkbookHandle> workbook = cache.get(path);
    if (!workbook) {
        const bool sqlite = is_sqlite_path(path);
        if (!sqlite) {
            auto lone = lazy_sheet_load(cache, path, index, gesture, spawn);
            if (!lone) return std::unexpected(std::move(lone.error()));
            if (*lone) return FoundSheet{nullptr, std::move(**lone)};
        }
        auto whole = open_whole_under_path_lock(cache, path, sqlite);
        if (!whole) return std::unexpected(std::move(whole.error()));
        workbook = std::move(*whole);
    }
    const std::size_t count = (*workbook)->sheets.size();
    if (index >= count) {
        return std::unexpected("sheet_idx " + std::to_string(index) + " fora de range (workbook tem " +
                               std::to_string(count) + " sheets)");
    }
    return FoundSheet{std::move(*workbook), nullptr};
}

// The window of the sheet with its format table, the given data tables and, from row 0, the
// sheet's structures.
sheets::SheetWindow sheet_window(const WindowRequest& request, const sheets::Sheet& sheet,
                                 std::optional<std::vector<sheets::DataTable>> data_tables) {
    auto window = sheets::read_cell_window(sheet, request.row0, request.col0, request.rows, request.cols);
    if (sheets::format_table_enabled()) sheets::build_window_wire_cell_formats(window);
    window.data_tables = std::move(data_tables);
    if (window.row0 == 0) window.sheet_structures = sheets::clone_sheet(sheet);
    return window;
}

const sheets::Sheet& sheet_of(const FoundSheet& found, std::uint64_t index) {
    return found.lone ? *found.lone : found.workbook->sheets[index];
}

}  // namespace

bool is_sqlite_path(std::string_view path) {
    const std::string name = std::filesystem::path(std::string(path)).filename().string();
    const std::size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == "db" || extension == "sqlite" || extension == "sqlite3";
}

std::expected<sheets::Workbook, std::string> open_sqlite_for_cells(std::string_view path) {
    auto workbook = sheets::sqlite_file::abrir_sqlite(std::filesystem::path(std::string(path)),
                                                      sheets::sqlite_file::kLinhasDaGrade,
                                                      sheets::sqlite_file::kLinhasDaGrade);
    if (!workbook) return std::unexpected(workbook.error().message());
    if (workbook->origem_sqlite) {
        sheets_sqlite::bases_do_sqlite().registrar_base_se_ausente(workbook->origem_sqlite->caminho, workbook->sheets);
    }
    return std::move(*workbook);
}

sheets::SheetWindow window_of_cached_sheet(const WindowRequest& request, const sheets::Workbook& workbook,
                                           const sheets::Sheet& sheet) {
    return sheet_window(request, sheet, sheets::sheet_data_tables(workbook, sheet.name));
}

std::expected<std::vector<sheets::Row>, std::string> read_sheet_cells_from_cache(WorkbookCache& cache,
                                                                                 std::string_view path,
                                                                                 std::uint64_t index,
                                                                                 const ParseSpawner& spawn) {
    auto found = find_sheet(cache, path, index, false, spawn);
    if (!found) return std::unexpected(std::move(found.error()));
    return sheet_of(*found, index).rows.get();
}

std::expected<sheets::SheetWindow, std::string> read_sheet_window_from_cache(WorkbookCache& cache, std::string_view path,
                                                                             std::uint64_t index,
                                                                             const WindowRequest& request, bool gesture,
                                                                             const ParseSpawner& spawn) {
    auto found = find_sheet(cache, path, index, gesture, spawn);
    if (!found) return std::unexpected(std::move(found.error()));
    if (found->workbook) return window_of_cached_sheet(request, *found->workbook, found->workbook->sheets[index]);
    return sheet_window(request, *found->lone, cache.sheet_store_side(path, index));
}

}  // namespace ondrel::app::sheets_cache
