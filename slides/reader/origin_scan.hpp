#pragma once
// How each shape stands in the slide part as written: its element kind, the other attributes of
// its non-visual properties, its place in its container, its group and its extension list. The
// save writes these back so a shape keeps what the model does not hold.
#include <cstdint>
#include <map>
#include <string_view>

#include "slides/model/annotations.hpp"

namespace ondrel::slides {

// Shape id to its origin; a later shape with the same id replaces the earlier one. Nothing for a
// part that is not UTF-8; what was read before an XML error is kept.
std::map<std::uint32_t, OriginShape> scan_origin_shapes(std::string_view slide_xml);

}  // namespace ondrel::slides
