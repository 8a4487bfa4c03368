#pragma once
// Gradient paints as PDF shadings painted through a clip: axial (type 2) for linear gradients,
// radial (type 3) for radial ones, colours from a type 2 function or a type 3 stitching function.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/display_list.hpp"

namespace ondrel::render {

// Same stops in the same order, each position clamped to [0, 1] (not finite becomes 0).
std::vector<PaintStop> clamp_gradient_stops(std::span<const PaintStop> stops);

namespace pdf {

class PageContentWriter;

std::string rgb_array(Rgba colour);
std::string gradient_segment_function(Rgba c0, Rgba c1);
// Over stops sorted by position; nothing for no stops.
std::optional<std::string> build_gradient_function(std::span<const PaintStop> stops);

// Draws the gradient into the clip path and returns true, or returns false having written
// nothing (the caller then paints the first stop's colour).
bool paint_gradient_shading(PageContentWriter& writer, const Paint& paint, double x, double y,
                            double w, double h, std::string_view clip_path);

}  // namespace pdf
}  // namespace ondrel::render
