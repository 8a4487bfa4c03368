#pragma once
// A slide's shape tree as the flat list the renderer draws: groups give way to their children,
// whose boxes are mapped from the group's child space into slide space. Every entry remembers
// the top-level shape it comes from, so an animation on a group reaches all of its descendants.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/input/shape_input.hpp"

namespace ondrel::render {

struct FlatShape {
    const ShapeWithText* source = nullptr;  // preset, style, text, table and geometry come from here
    std::int64_t x = 0, y = 0, w = 0, h = 0;  // EMU, slide space
    std::int64_t rot_60k = 0;
    bool flip_h = false, flip_v = false;
    std::uint64_t shape_index = 0;
};

// How an enclosing group maps its children's boxes into slide space.
struct GroupMapping {
    std::int64_t x = 0, y = 0;              // the group's box origin in slide space
    std::int64_t child_x = 0, child_y = 0;  // the origin of its child space
    double scale_x = 1, scale_y = 1;
};

// Appends the drawable shapes of `shapes` in drawing order. The entries point into `shapes`,
// which must outlive them. A group's own rotation and flips are not passed to its children.
void flatten_shapes(std::span<const ShapeWithText> shapes, const std::optional<GroupMapping>& mapping,
                    std::optional<std::uint64_t> inherited_index, std::vector<FlatShape>& out);

}  // namespace ondrel::render
