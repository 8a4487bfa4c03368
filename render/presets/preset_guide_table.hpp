#pragma once
// The published DrawingML definitions (adjust values, guides and paths) of the 36 presets that
// are drawn through the guide evaluator: mathPlus and flowInputOutput to wedgeEllipseCallout.
#include <cstdint>
#include <optional>

#include "render/input/geometry_input.hpp"

namespace ondrel::render {

// A fresh definition for a preset index of the table; nothing for every other index. The extent
// fields are left at 0 for the caller to fill.
std::optional<CustGeom> preset_guides(std::uint64_t preset);

}  // namespace ondrel::render
