#pragma once
// Path operands of the preset table built from the texts of the published definitions, and the
// two fixed command lists that cloud and cloudCallout share.
#include <string_view>
#include <vector>

#include "render/input/geometry_input.hpp"

namespace ondrel::render {

// Each text trimmed of white space at both ends, then a number when it reads as one, else the
// trimmed text as a guide name.
GeomValue value_from_text(std::string_view text);
GeomPoint point_from_texts(std::string_view x, std::string_view y);
PathCommand arc_from_texts(std::string_view wr, std::string_view hr, std::string_view st_ang,
                           std::string_view sw_ang);

// The cloud's outline in a 43200 x 43200 space: a move, eleven arcs and a close.
std::vector<PathCommand> cloud_outline_commands();
// The cloud's eleven inner arcs in the same space, each a move and an arc; no close.
std::vector<PathCommand> cloud_inner_arcs_commands();

}  // namespace ondrel::render
