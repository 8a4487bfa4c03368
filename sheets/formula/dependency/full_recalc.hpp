#pragma once
// Recalculation of every formula of a workbook in dependency levels: the cells of one level never
// read each other, so each level is evaluated on worker threads that only read the workbook, and
// its results are written on the calling thread before the next level starts.
#include "sheets/formula/dependency/graph_types.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula::dependency {

struct ChunkContext {
    const Workbook* workbook = nullptr;
    const SheetPositions* positions = nullptr;
    const KeySet* taint = nullptr;
    const DependencyGraph* graph = nullptr;  // parsed formulas, when at hand
};

// The cells of the slice that yield a value, with the value, in slice order.
std::vector<std::pair<CellKey, EvalValue>> evaluate_chunk(const ChunkContext& context, std::span<const CellKey> cells);

// Cells on reference cycles show "#CIRC!" (or are iterated when the workbook asks for iterative
// calculation). `max_workers` absent: one worker per logical processor.
std::expected<void, EvalError> recalc_all(Workbook& workbook, std::optional<std::size_t> max_workers = std::nullopt);

// Workers for a level of n plain cells with a limit of p (0 or 1: the calling thread alone).
std::size_t level_workers(std::size_t n, std::size_t p);

}  // namespace ondrel::sheets::formula::dependency
