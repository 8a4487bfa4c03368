#include "slides/reader/placeholder_lookup.hpp"

namespace ondrel::slides {

bool position_is_only_inherited(const Position& position) {
    const auto& box = position.inherited_box;
    return box && box->x_emu == position.x_emu && box->y_emu == position.y_emu &&
           box->width_emu == position.width_emu && box->height_emu == position.height_emu && position.rot_60k == 0 &&
           !position.flip_h && !position.flip_v;
}

namespace {

bool any_body_prop_set(const TextBodyProperties& props) {
    return props.anchor || props.vert || props.wrap || props.rotation_60k || props.column_count ||
           props.column_spacing_emu || props.autofit || props.inherited;
}

}  // namespace

bool placeholders_match(const Placeholder& a, const Placeholder& b) {
    return a.ph_type == b.ph_type && a.idx.value_or(0) == b.idx.value_or(0);
}

std::optional<Position> find_placeholder_position(std::span<const Shape> shapes, const Placeholder& wanted) {
    for (const Shape& shape : shapes) {
        const auto view = placeholder_parts(shape);
        if (view.placeholder == nullptr || !*view.placeholder) continue;
        if (!placeholders_match(**view.placeholder, wanted) || position_is_only_inherited(*view.position)) continue;
        return *view.position;
    }
    return std::nullopt;
}

const TextBodyProperties* find_placeholder_body_props(std::span<const Shape> shapes, const Placeholder& wanted) {
    for (const Shape& shape : shapes) {
        const auto* text = std::get_if<Shape::Text>(&shape.value);
        if (text == nullptr || !text->placeholder || !text->text_body_props) continue;
        if (!placeholders_match(*text->placeholder, wanted) || !any_body_prop_set(*text->text_body_props)) continue;
        return &*text->text_body_props;
    }
    return nullptr;
}

bool shape_has_raw_hyperlink(const Shape& shape) {
    if (const auto* connector = std::get_if<Shape::Connector>(&shape.value)) {
        return connector->raw_xml.find("<a:hlink") != std::string::npos;
    }
    if (const auto* custom = std::get_if<Shape::CustomGeometry>(&shape.value)) {
        return custom->raw_xml.find("<a:hlink") != std::string::npos;
    }
    if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
        for (const Shape& child : group->children) {
            if (shape_has_raw_hyperlink(child)) return true;
        }
    }
    return false;
}

}  // namespace ondrel::slides
