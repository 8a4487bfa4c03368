#pragma once
// The presets drawn by fixed formulas as one outline in absolute box coordinates: closed, except
// the open line. Six of them read the adjust value (roundRect, parallelogram, trapezoid, plus,
// frame, donut); the others are drawn at fixed proportions.
#include <cstddef>
#include <optional>
#include <string>

#include "render/geometry/custom_geometry.hpp"

namespace ondrel::render {

// The outline of a directly drawn preset (indexes 0-16 and 18-37); nothing for other indexes.
std::optional<std::string> direct_preset_outline(std::size_t preset, double adj, const BoxF& box);

// A star of n points: vertex 0 straight up, odd vertices at `inner` of the radius; the horizontal
// radius scaled by hf, the vertical radius and the centre's height by vf.
std::string star_path(const BoxF& box, int n, double inner, double hf, double vf);

std::string horizontal_arrow_path(const BoxF& box, bool leftward);
std::string vertical_arrow_path(const BoxF& box, bool downward);
std::string ellipse_path(const BoxF& box);
std::string flow_display_path(const BoxF& box);
std::string flow_punched_tape_path(const BoxF& box);
std::string flow_document_path(const BoxF& box);

}  // namespace ondrel::render
