#pragma once
// A shape's fill as the display list paints it: solid colours and gradients resolved against the
// theme, references passed through, pattern fills blended to one solid colour by how much of the
// pattern its ink covers, and picture fills (placed elsewhere) as no paint.
#include <string_view>

#include "render/display_list.hpp"
#include "render/input/geometry_input.hpp"

namespace ondrel::render {

Paint resolve_fill(const Fill& fill, const Theme& theme);

// The share of a pattern's cells that its foreground covers; 0.5 for names not listed.
double pattern_foreground_weight(std::string_view preset);

}  // namespace ondrel::render
