#include "slides/reader/group_transform.hpp"

#include <cmath>

#include "core/float.hpp"

namespace ondrel::slides {
namespace {

struct AxisScale {
    double x = 1.0;
    double y = 1.0;
};

double axis_scale(std::int64_t ext, std::int64_t ch_ext) {
    const std::int64_t divisor = ch_ext > 0 ? ch_ext : (ext >= 1 ? ext : 1);
    return static_cast<double>(ext) / static_cast<double>(divisor);
}

// std::round already rounds halves away from zero; the cast saturates and maps NaN to 0.
std::int64_t scaled(double scale, std::int64_t value) {
    return saturating_cast<std::int64_t>(std::round(scale * static_cast<double>(value)));
}

std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t wrapping_sub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

void map_position(Position& position, const GroupFrameGeometry& f, AxisScale scale) {
    position.x_emu = wrapping_add(f.off_x, scaled(scale.x, wrapping_sub(position.x_emu, f.ch_off_x)));
    position.y_emu = wrapping_add(f.off_y, scaled(scale.y, wrapping_sub(position.y_emu, f.ch_off_y)));
    position.width_emu = scaled(scale.x, position.width_emu);
    position.height_emu = scaled(scale.y, position.height_emu);
    if (position.inherited_box) {
        position.inherited_box = InheritedBox{position.x_emu, position.y_emu, position.width_emu, position.height_emu};
    }
}

void map_shape(Shape& shape, const GroupFrameGeometry& frame, AxisScale scale) {
    std::visit([&](auto& value) { map_position(value.position, frame, scale); }, shape.value);
    if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
        for (Shape& child : group->children) map_shape(child, frame, scale);
    }
}

}  // namespace

Shape apply_group_transform(Shape child, const GroupFrameGeometry& f) {
    const bool identity = f.ch_off_x == f.off_x && f.ch_off_y == f.off_y && (f.ch_ext_cx == 0 || f.ch_ext_cx == f.ext_cx) &&
                          (f.ch_ext_cy == 0 || f.ch_ext_cy == f.ext_cy);
    if (identity) return child;
    map_shape(child, f, AxisScale{axis_scale(f.ext_cx, f.ch_ext_cx), axis_scale(f.ext_cy, f.ch_ext_cy)});
    return child;
}

}  // namespace ondrel::slides
