#pragma once
// Merging laid-out blocks: table rows, whole tables and table pieces are built by appending the
// blocks of their cells at an offset.
#include "render/layout/table_records.hpp"

namespace ondrel::render {

// Appends the glyphs, rectangles and pictures of `source` to `destination`, moved by (dx, dy).
// The destination keeps its other lists and its height; `source` must be another block.
void append_laid_out_block(LaidOutBlock& destination, const LaidOutBlock& source, double dx,
                           double dy);

}  // namespace ondrel::render
