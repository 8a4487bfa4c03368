#pragma once
// The JSON form of path points of the render request: each coordinate a number or a text.
#include "render/input/geometry_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

// GeomValue is a bare std::variant, so argument-dependent lookup cannot find its codec; fields
// of that type name it with with(&geom_value_codec).
const serde::Codec& geom_value_codec();
const serde::Codec& serde_codec(const GeomPoint*);

}  // namespace ondrel::render
