#pragma once
// The box of a shape kept as raw XML, brought in line with the model before the XML is written
// back: a shape moved or resized in the editor, or one whose group is written with a child space
// equal to its box, must not come back where the opened file had it.
#include <string>
#include <string_view>

#include "slides/model/position.hpp"

namespace ondrel::slides {

// The XML with the offset and extent of its first xfrm set to the position; unchanged when they
// already agree, when there is no xfrm with an offset or extent, or when the XML does not read.
// Rotation and flips are left as written.
std::string apply_raw_shape_position(std::string_view xml, const Position& position);

}  // namespace ondrel::slides
