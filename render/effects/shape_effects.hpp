#pragma once
// A shape's DrawingML effects as display-list entries: for each effect its name, the page area it
// covers and its parameters in pixels. Nothing is rasterised here. Nothing fails: negative lengths
// count as 0, alphas are clamped, unsupported effects are skipped, and a number that is not
// finite is written as null.
#include <span>
#include <vector>

#include "render/effect_entry.hpp"
#include "render/input/shape_input.hpp"
#include "render/rgba.hpp"

namespace ondrel::render {

struct EffectFrame {
    double x = 0, y = 0, w = 0, h = 0;  // the box the shape's geometry is drawn in, pixels
};

std::vector<EffectEntry> build_effect_entries(std::span<const EffectSpec> effects, const EffectFrame& frame,
                                              const Theme& theme, double dpi);

// The "outerShadow" entry; the blur grows the shadow rectangle only when it is positive.
EffectEntry outer_shadow_entry(double blur, double dx, double dy, Rgba color, const EffectFrame& frame);

// {"r", "g", "b", "a"} as integers.
serde::Json rgba_to_json(Rgba color);

}  // namespace ondrel::render
