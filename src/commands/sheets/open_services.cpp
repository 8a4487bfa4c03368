#include "src/commands/sheets/open_services.hpp"

#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"

#include <filesystem>
#include <limits>

namespace ondrel::app::sheets_cache {

std::uint64_t elapsed_us(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
    if (end < start) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count());
}

std::uint64_t epoch_us() {
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

namespace {

std::expected<sheets::Workbook, std::string> open_whole_file(const std::string& path, storage::sqlite::Connection& db) {
    auto opened = sheets::api::open_xlsx(std::filesystem::path(path), db);
    if (!opened) return std::unexpected(opened.error().message());
    return std::move(*opened);
}

}  // namespace

std::expected<sheets::Workbook, std::string> open_xlsx_into_cache(std::string_view path, storage::sqlite::Connection& db,
                                                                  WorkbookCache& cache) {
    const std::string key(path);
    auto opened = open_whole_file(key, db);
    if (!opened) return opened;
    // The copy shares the rows until one side writes; the answer's format table below makes the
    // answer's rows its own, so the cached copy keeps its formats inline.
    sheets::Workbook copy = *opened;
    auto snapshot_of_copy = sheets::opening_snapshot(copy);
    cache.insert(CacheKind::hot, key, std::move(copy), std::move(snapshot_of_copy));
    cache.insert(CacheKind::opening_snapshot, key, sheets::opening_snapshot(*opened));
    if (sheets::format_table_enabled()) sheets::build_wire_cell_formats(*opened);
    return std::move(*opened);
}

std::expected<sheets::Workbook, std::string> open_xlsx_meta_into_cache(std::string_view path,
                                                                       storage::sqlite::Connection& db,
                                                                       WorkbookCache& cache) {
    const std::string key(path);
    auto opened = open_whole_file(key, db);
    if (!opened) return opened;
    sheets::Workbook answer = sheets::first_sheet_only_copy(*opened);
    auto snapshot = sheets::opening_snapshot(*opened);
    cache.insert(CacheKind::hot, key, std::move(*opened), std::move(snapshot));
    return answer;
}

std::expected<sheets::WorkbookPreview, std::string> open_xlsx_progressive_into_cache(std::string_view path,
                                                                                     storage::sqlite::Connection& db,
                                                                                     WorkbookCache& cache) {
    const std::string key(path);
    auto opened = sheets::api::open_xlsx_progressive(std::filesystem::path(key), db);
    if (!opened) return std::unexpected(opened.error().message());
    sheets::Workbook& workbook = opened->workbook;
    const std::size_t preview = opened->aba;
    cache.source_bytes_put(key, std::move(opened->source));

    std::uint32_t total_rows = 0;
    if (preview < workbook.sheets.size()) {
        const sheets::Sheet& sheet = workbook.sheets[preview];
        const std::size_t rows = sheet.rows.size();
        total_rows = static_cast<std::uint32_t>(std::min<std::size_t>(rows, std::numeric_limits<std::uint32_t>::max()));
        cache.sheet_store_put(key, preview, sheet);
        cache.sheet_store_set_side(key, preview, workbook.data_tables);
    }
    cache.named_ranges_set_base(key, workbook.named_ranges);

    const bool hide = sheets::preview_hides_hidden_names();
    auto [preview_workbook, removed] =
        sheets::workbook_preview(std::move(workbook), preview, kPreviewRows, kPreviewCols, hide);
    return sheets::WorkbookPreview{std::move(preview_workbook), preview, total_rows, removed};
}

}  // namespace ondrel::app::sheets_cache
