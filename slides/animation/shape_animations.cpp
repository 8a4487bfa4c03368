#include "slides/animation/shape_animations.hpp"

#include <cstdint>
#include <map>

#include "slides/animation/effect_reader.hpp"

namespace ondrel::slides {
namespace {

void attach_to(std::vector<Shape>& shapes, const std::map<std::uint32_t, const ShapeAnimation*>& by_shape) {
    for (Shape& shape : shapes) {
        if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
            attach_to(group->children, by_shape);
            continue;
        }
        auto* text = std::get_if<Shape::Text>(&shape.value);
        if (!text || !text->source_id) continue;
        if (const auto found = by_shape.find(*text->source_id); found != by_shape.end()) text->animation = *found->second;
    }
}

}  // namespace

void attach_shape_animations(std::vector<Shape>& shapes, std::string_view timing) {
    const auto animations = read_shape_animations(timing);
    if (animations.empty()) return;
    std::map<std::uint32_t, const ShapeAnimation*> by_shape;
    for (const auto& [spid, animation] : animations) by_shape.emplace(spid, &animation);
    attach_to(shapes, by_shape);
}

}  // namespace ondrel::slides
