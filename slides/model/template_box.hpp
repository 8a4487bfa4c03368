#pragma once
// The target rectangle of a template edit operation, in EMU. Applied to a shape's DrawingML
// transform, x and y become its offset and cx and cy its extent, a width or height below 1 being
// written as 1.
#include <cstdint>

#include "serde/fwd.hpp"

namespace ondrel::slides {

struct Caixa {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;

    bool operator==(const Caixa&) const = default;
};

// All four members are required, as whole numbers; the array form is [x, y, cx, cy].
const serde::Codec& serde_codec(const Caixa*);

}  // namespace ondrel::slides
