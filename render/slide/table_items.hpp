#pragma once
// A table shape's cells as display items: one rectangle per visible cell with its fill and
// border, then one glyph run with the text of every cell. The grid starts at the shape's top left
// corner and is built from the column widths and row heights alone.
#include <vector>

#include "render/display_list.hpp"
#include "render/input/geometry_input.hpp"
#include "render/input/shape_input.hpp"
#include "render/render_context.hpp"

namespace ondrel::render {

std::vector<DisplayItem> table_items(const TableBody& table, double shape_x, double shape_y, double emu_per_px,
                                     const Theme& theme, RenderContext& context, double dpi);

}  // namespace ondrel::render
