#pragma once
// The recalculation the front end asks for after every edit: the payload completed from the cache
// (names, untouched sheets, row patches), the edit's dependents recalculated on the kept
// dependency graph, the charts and pivots that read the changed cells refreshed, and a small
// answer with only the changed values. One timing event per call records every phase.
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/workbook.hpp"
#include "src/commands/sheets/workbook_cache.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::app::sheets_cache {

struct RecomputeRequest {
    sheets::Workbook workbook;
    std::uint64_t named_ranges_generation = 0;  // 0: none declared
    std::vector<std::string> omitted_row_sheets;
    std::vector<sheets::AbaParcial> patches;
    std::vector<sheets::CellKey> edited;
    std::optional<std::string> path;
    std::uint64_t epoch_us_entry = 0;
    bool recalculate_all = false;
    bool only_edited = false;  // ignored when recalculate_all is set
    bool names_omitted = false;
};

// The answer for the changed cells (values looked up in the workbook) and the rewritten charts;
// takes the calling thread's stale cells, so it runs on the thread that recalculated.
sheets::RecomputeResult build_recompute_result(const sheets::Workbook& workbook,
                                               const std::vector<sheets::CellKey>& changed,
                                               const std::vector<std::pair<std::size_t, std::size_t>>& charts);

std::expected<sheets::RecomputeResult, std::string> recompute_after_edit(
    RecomputeRequest request, WorkbookCache& cache, sheets::formula::dependency::SharedDependencyGraphCache& graph);

}  // namespace ondrel::app::sheets_cache
