#pragma once
// Every one of the 78 presets as drawable paths fitted to a box: 35 single outlines drawn by
// fixed formulas, 5 flowchart presets as a filled record and a stroked record, and 36 presets
// evaluated from their published definitions. Rotation and flips are the caller's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/geometry/custom_geometry.hpp"

namespace ondrel::render {

// The records of a preset that is not one outline (the table presets and the two-record
// flowcharts); nothing for the others.
std::optional<std::vector<ShapePath>> preset_geometry(std::uint64_t preset, const BoxF& box);

// A box-filling rectangle filled, and the lines then the rectangle stroked.
std::vector<ShapePath> rect_with_inner_lines(const BoxF& box, const std::string& lines);

// The paths of a preset index 0-77 with its adjust value (1.0 for 100000).
std::vector<ShapePath> preset_shape_paths(std::uint64_t preset, double adj, const BoxF& box);

// One outline text: the fixed outline, or the filled records of the others joined.
std::string build_preset_path(std::uint64_t preset, double adj, const BoxF& box);

}  // namespace ondrel::render
