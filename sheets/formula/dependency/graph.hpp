#pragma once
// The dependency graph of a workbook: for every formula cell, what its formula reads; for every
// whole column and large rectangle some formula reads, the formula cells inside it. Built whole
// from the model (in parallel over rows for large workbooks) and owned by its builder.
#include "sheets/formula/dependency/graph_types.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula::dependency {

struct RowPrecedents {
    CellKey key;
    PrecedentSet precedents;
    std::shared_ptr<const Expr> tree;  // null when the formula does not tokenize or parse
};

// Work items are (sheet position, row position); items out of range are skipped.
std::vector<RowPrecedents> collect_row_precedents(const Workbook& workbook,
                                                  std::span<const std::pair<std::size_t, std::size_t>> items);

// An exception on a worker is raised again on the calling thread once every worker has ended.
DependencyGraph build_dependency_graph(const Workbook& workbook);

// Number of build workers for that many rows on that many processors (0 or 1: no split).
std::size_t graph_build_workers(std::size_t rows, std::size_t processors);
// The number of logical processors, 1 when it cannot be told.
std::size_t logical_processors();

// Array formula and spill rectangles, in sheet, row, column order.
std::vector<ArrayFormulaRange> list_array_formula_ranges(const std::vector<Sheet>& sheets);

}  // namespace ondrel::sheets::formula::dependency
