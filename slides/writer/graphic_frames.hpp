#pragma once
// The graphic frames of a written shape tree: a chart frame pointing at its chart part and a
// table frame holding the whole table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/placeholder.hpp"
#include "slides/model/position.hpp"
#include "slides/model/shape.hpp"
#include "slides/writer/hyperlinks.hpp"

namespace ondrel::slides {

// <p:xfrm> of a frame: always written, extents below 1 raised to 1.
void write_frame_xfrm(std::string& out, const Position& position);
std::string write_chart_frame(std::uint32_t id, const Position& position, const std::optional<Placeholder>& placeholder,
                              std::string_view chart_rid);
std::string write_table_frame(std::uint32_t id, const Shape::Table& table, HyperlinkCollector& collector);

}  // namespace ondrel::slides
