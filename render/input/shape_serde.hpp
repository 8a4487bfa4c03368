#pragma once
// The JSON form of a shape's style (its fill and its optional line) and of its table body.
#include "render/input/shape_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

const serde::Codec& serde_codec(const LineSpec*);
const serde::Codec& serde_codec(const ShapeStyle*);
const serde::Codec& serde_codec(const TableColumn*);
const serde::Codec& serde_codec(const TableCell*);
const serde::Codec& serde_codec(const TableRow*);
const serde::Codec& serde_codec(const TableBody*);

}  // namespace ondrel::render
