#pragma once
// What a slide shape's resolved paints show: whether a paint leaves a mark, the line of a style
// as a stroke, and a text decoration as a rectangle item.
#include <optional>

#include "render/display_list.hpp"
#include "render/geometry/geometry_items.hpp"
#include "render/input/shape_input.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {

// A solid colour or a gradient stop with some opacity, or a reference; never the none paint.
bool paint_visible(const Paint& paint);

// No stroke for an absent line or one whose fill resolves to no paint.
std::optional<Stroke> resolve_line(const std::optional<LineSpec>& line, const Theme& theme, double emu_per_px);

item::Rect decoration_rect(const FillRect& rect);

}  // namespace ondrel::render
