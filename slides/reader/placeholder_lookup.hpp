#pragma once
// Where a slide placeholder takes what it does not state itself: the shape of the same placeholder
// type and index (a missing idx counts as 0) among its layout's or master's shapes.
#include <optional>
#include <span>
#include <type_traits>
#include <variant>

#include "slides/model/placeholder.hpp"
#include "slides/model/position.hpp"
#include "slides/model/shape.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

// The placeholder and position of the shape kinds that can fill a placeholder (text, picture,
// table, chart, geometric); both null for the others.
template <class ShapeRef>
struct PlaceholderParts {
    using PositionPtr = std::conditional_t<std::is_const_v<ShapeRef>, const Position*, Position*>;
    const std::optional<Placeholder>* placeholder = nullptr;
    PositionPtr position = nullptr;
};

template <class ShapeRef>
PlaceholderParts<ShapeRef> placeholder_parts(ShapeRef& shape) {
    return std::visit(
        [](auto& value) -> PlaceholderParts<ShapeRef> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Shape::Text> || std::is_same_v<T, Shape::Image> ||
                          std::is_same_v<T, Shape::Table> || std::is_same_v<T, Shape::Chart> ||
                          std::is_same_v<T, Shape::Geometric>) {
                return {&value.placeholder, &value.position};
            } else {
                return {};
            }
        },
        shape.value);
}

// A position that is no more than a copy of the box it took from its layout or master.
bool position_is_only_inherited(const Position& position);
bool placeholders_match(const Placeholder& a, const Placeholder& b);
// The first matching shape whose position is its own (not a bare copy of its inherited box).
std::optional<Position> find_placeholder_position(std::span<const Shape> shapes, const Placeholder& wanted);
// The first matching text shape with at least one body property set; lives as long as `shapes`.
const TextBodyProperties* find_placeholder_body_props(std::span<const Shape> shapes, const Placeholder& wanted);

// Whether a connector or custom-geometry shape (at any group depth) keeps a link in its raw XML.
bool shape_has_raw_hyperlink(const Shape& shape);

}  // namespace ondrel::slides
