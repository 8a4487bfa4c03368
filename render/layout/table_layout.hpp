#pragma once
// Tables at a given width: column widths from the cells, cell contents (paragraphs, pictures,
// nested tables) top-aligned inside the cell margins, fills, borders drawn inside each cell, and
// the height of every row. Rows are laid out apart so that the document flow can break a table
// between pages without laying it out again.
#include <cstdint>
#include <span>
#include <vector>

#include "render/layout/table_records.hpp"
#include "render/resources.hpp"

namespace ondrel::render {

// Columns beyond this many are dropped, so a malformed span cannot make the column arrays huge.
inline constexpr std::uint64_t max_table_columns = 1024;
// Tables nested deeper than this (the outermost at 0) are dropped.
inline constexpr std::uint64_t max_table_depth = 8;

std::vector<TableRowLayout> layout_table_rows(std::span<const LayoutTableRow> rows,
                                              const ResolvedMargins& margins, double width,
                                              TextLayoutContext& context, ImageTable& images,
                                              std::uint64_t depth);

// Stacks laid-out rows from y 0 into one block (a table piece may repeat its header rows).
TableBlock stack_table_rows(std::span<const TableRowLayout* const> rows);

TableBlock layout_table_block(std::span<const LayoutTableRow> rows, const ResolvedMargins& margins,
                              TextLayoutContext& context, double width, ImageTable& images,
                              std::uint64_t depth);

}  // namespace ondrel::render
