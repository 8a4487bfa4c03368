#pragma once
// Where a slide placeholder takes what it does not state itself: the shape of the same placeholder
// type and index (a missing idx counts as 0) among its layout's or master's shapes.
#include <optional>
#include <span>

#include "slides/model/placeholder.hpp"
#include "slides/model/position.hpp"
#include "slides/model/shape.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

bool placeholders_match(const Placeholder& a, const Placeholder& b);
// The first matching shape whose position is its own (not a bare copy of its inherited box).
std::optional<Position> find_placeholder_position(std::span<const Shape> shapes, const Placeholder& wanted);
// The first matching text shape with at least one body property set; lives as long as `shapes`.
const TextBodyProperties* find_placeholder_body_props(std::span<const Shape> shapes, const Placeholder& wanted);

// Whether a connector or custom-geometry shape (at any group depth) keeps a link in its raw XML.
bool shape_has_raw_hyperlink(const Shape& shape);

}  // namespace ondrel::slides
