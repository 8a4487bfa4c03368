#include "render/layout/rotated_extent.hpp"

#include <cmath>
#include <numbers>

namespace ondrel::render {

Extent rotated_extent_px(std::int64_t cx, std::int64_t cy, std::int64_t rotation, double dpi) {
    const double emu_per_px = 914400.0 / dpi;
    const double w = static_cast<double>(cx) / emu_per_px;
    const double h = static_cast<double>(cy) / emu_per_px;
    if (rotation == 0) return {w, h};
    const double theta = static_cast<double>(rotation) / 60000.0 * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(theta));
    const double s = std::abs(std::sin(theta));
    return {std::abs(w * c) + std::abs(h * s), std::abs(w * s) + std::abs(h * c)};
}

}  // namespace ondrel::render
