#pragma once
// The shape part of a render request that is not geometry: how a shape's area and outline are
// painted. Member names are the request's member names.
#include <cstdint>
#include <optional>

#include "render/input/geometry_input.hpp"

namespace ondrel::render {

struct LineSpec {
    Fill fill{};
    std::int64_t width_emu = 0;  // 12700 per point; read as given, even when 0 or negative
    bool operator==(const LineSpec&) const = default;
};

// The empty style (a "none" fill and no line) is what a table cell without a style gets.
struct ShapeStyle {
    Fill fill{};
    std::optional<LineSpec> line{};
    bool operator==(const ShapeStyle&) const = default;
};

}  // namespace ondrel::render
