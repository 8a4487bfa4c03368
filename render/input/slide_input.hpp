#pragma once
// The slide render request: one entry per slide, with its size, shapes, theme, resolution and
// the point of the animation time line at which it is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "render/input/animation_input.hpp"
#include "render/input/geometry_input.hpp"
#include "render/input/shape_input.hpp"

namespace ondrel::render {

struct SlideLayoutInput {
    std::int64_t slide_w_emu = 0;
    std::int64_t slide_h_emu = 0;
    std::vector<ShapeWithText> shapes{};
    Theme theme{};
    double dpi = 0;
    double time_ms = 0;
    std::vector<ShapeTrack> animation{};
    bool operator==(const SlideLayoutInput&) const = default;
};

struct SlidesEngineInput {
    std::vector<SlideLayoutInput> slides{};
    std::vector<std::string> fonts{};  // the fonts the slides use, handed to the export
    bool operator==(const SlidesEngineInput&) const = default;
};

}  // namespace ondrel::render
