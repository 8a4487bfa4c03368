#pragma once
// Sheets of a workbook that is not cached whole, read one at a time, and the background parse
// that puts the whole workbook into the cache: at most one parse per path, on a bounded pool of
// threads, so that reads of other sheets meanwhile neither parse the file again nor wait long.
#include "src/commands/sheets/workbook_cache.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::app::sheets_cache {

using ParseJob = std::move_only_function<void()>;
// Runs a job later on another thread (never inside the call); the error text when no thread can
// be had.
using ParseSpawner = std::function<std::expected<void, std::string>(ParseJob)>;

// The pool of the background parses: half the cores, at least one, threads named
// "xlsx-parse-comp" with a 2 MiB stack, started on first use and kept for the process.
const ParseSpawner& parse_pool_spawner();

// The sheet at index when it can be had quickly (the sheet store, or parsed alone from the kept
// bytes or the file); none when the caller must open the whole workbook; or an error text.
// Starts the background parse of the path when none is running. With `gesture`, a read made
// while the parse runs still parses its sheet alone, once per path.
std::expected<std::optional<SheetHandle>, std::string> lazy_sheet_load(
    WorkbookCache& cache, std::string_view path, std::uint64_t index, bool gesture,
    const ParseSpawner& spawn = parse_pool_spawner());

// The body of the background job: parses the whole workbook (from the kept bytes, else from the
// file) under the path's lock, caches it and drops the path's per-sheet state. Failure is logged.
void background_full_parse(WorkbookCache cache, const std::string& path);

}  // namespace ondrel::app::sheets_cache
