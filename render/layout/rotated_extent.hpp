#pragma once
// The room a rotated drawing takes on a page.
#include <cstdint>

namespace ondrel::render {

struct Extent {
    double width = 0;
    double height = 0;
};

// The axis-aligned box, in px, around a cx by cy EMU rectangle turned by rotation / 60000
// degrees about its centre.
Extent rotated_extent_px(std::int64_t cx, std::int64_t cy, std::int64_t rotation, double dpi);

}  // namespace ondrel::render
