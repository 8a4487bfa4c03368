#pragma once
// A shape's outline as display items: one path item per drawable path, each with the shape's
// fill and line where the path asks for them, or one rectangle item for a plain rectangle.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/display_list.hpp"
#include "render/geometry/custom_geometry.hpp"

namespace ondrel::render {

struct Stroke {
    Paint paint{};
    double width = 0;  // pixels
};

// Custom paths, when there are any, win over the preset, which is then not consulted.
void push_geometry_items(std::vector<DisplayItem>& items, const std::vector<ShapePath>& custom_paths,
                         std::uint64_t preset, double adj, const BoxF& box, const Paint& fill,
                         const std::optional<Stroke>& line);

}  // namespace ondrel::render
