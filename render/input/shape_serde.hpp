#pragma once
// The JSON form of a shape's style: its fill and its optional line.
#include "render/input/shape_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

const serde::Codec& serde_codec(const LineSpec*);
const serde::Codec& serde_codec(const ShapeStyle*);

}  // namespace ondrel::render
