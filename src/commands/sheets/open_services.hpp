#pragma once
// Opening an .xlsx file for the spreadsheet editor and keeping in the cache what later commands
// need: the whole workbook (open), the whole workbook answered with its first sheet's rows only
// (meta), or the file's bytes and one sheet, answered as a small preview (progressive).
#include "sheets/api/cell_window.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "storage/db_state.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

namespace ondrel::app::sheets_cache {

inline constexpr std::uint32_t kPreviewRows = 200;
inline constexpr std::uint32_t kPreviewCols = 64;

std::expected<sheets::Workbook, std::string> open_xlsx_into_cache(std::string_view path, storage::sqlite::Connection& db,
                                                                  WorkbookCache& cache);
std::expected<sheets::Workbook, std::string> open_xlsx_meta_into_cache(std::string_view path,
                                                                       storage::sqlite::Connection& db,
                                                                       WorkbookCache& cache);
std::expected<sheets::WorkbookPreview, std::string> open_xlsx_progressive_into_cache(std::string_view path,
                                                                                     storage::sqlite::Connection& db,
                                                                                     WorkbookCache& cache);

// Whole microseconds between two readings of the monotonic clock; 0 when `end` is earlier.
std::uint64_t elapsed_us(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

// Microseconds since 1970-01-01 UTC on the wall clock; 0 before that.
std::uint64_t epoch_us();

template <class T>
struct Timed {
    std::expected<T, std::string> result;
    std::uint64_t us_parse = 0;  // 0 when the body did not run
};

// Runs the service on the locked database connection and times it; a poisoned lock answers
// "lock DB: " with the lock's text and the service does not run.
template <class Service>
auto run_with_db_lock_timed(storage::DbState& db, Service&& service)
    -> Timed<typename std::invoke_result_t<Service, storage::sqlite::Connection&>::value_type> {
    using Value = typename std::invoke_result_t<Service, storage::sqlite::Connection&>::value_type;
    auto connection = db.lock();
    if (!connection) return {std::unexpected("lock DB: " + connection.error().message()), 0};
    const auto start = std::chrono::steady_clock::now();
    Timed<Value> timed{std::forward<Service>(service)(**connection), 0};
    timed.us_parse = elapsed_us(start, std::chrono::steady_clock::now());
    return timed;
}

}  // namespace ondrel::app::sheets_cache
