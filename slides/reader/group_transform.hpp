#pragma once
// Mapping a group's children from the group's own child space (chOff, chExt) onto the group's
// box (off, ext). The model keeps every position in slide space, so the shape reader passes each
// child of a closing group through this, nested groups with all their descendants.
#include <cstdint>

#include "slides/model/shape.hpp"

namespace ondrel::slides {

// The eight values of a group's a:xfrm, in EMU; whatever the xfrm does not give stays 0.
struct GroupFrameGeometry {
    std::int64_t off_x = 0;
    std::int64_t off_y = 0;
    std::int64_t ext_cx = 0;
    std::int64_t ext_cy = 0;
    std::int64_t ch_off_x = 0;
    std::int64_t ch_off_y = 0;
    std::int64_t ch_ext_cx = 0;
    std::int64_t ch_ext_cy = 0;
};

// Only the boxes move (position and inherited box); rotation, flips and every other field stay.
// Rounding is half away from zero and the conversion back to EMU saturates.
Shape apply_group_transform(Shape child, const GroupFrameGeometry& frame);

}  // namespace ondrel::slides
