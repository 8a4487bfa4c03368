#pragma once
// Read-only walks over a slide's shapes, run before anything is written, so that what shapes
// keep as raw XML from the opened file is taken into account. Groups are walked where they
// stand, depth first.
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "slides/model/shape.hpp"

namespace ondrel::slides {

// The cNvPr ids inside the raw XML of connectors and custom geometry: ids fresh shapes must avoid.
void collect_raw_shape_ids(const std::vector<Shape>& shapes, std::set<std::uint32_t>& used_ids);
// The raw XML of custom-geometry shapes that are mc:AlternateContent blocks, borrowed.
std::vector<std::string_view> collect_alternate_content_blocks(const std::vector<Shape>& shapes);

}  // namespace ondrel::slides
