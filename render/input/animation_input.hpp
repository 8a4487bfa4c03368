#pragma once
// The animation part of a slide render request: tracks that fade, fly, zoom, spin, pulse or move
// the shapes at a point of the slide's time line.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::render {

enum class Easing : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut };
enum class EffectStyle : std::uint8_t { Fade, Fly, Zoom, Spin };

// Points in fractions of the slide: x of its width, y of its height.
struct MotionPath {
    std::vector<std::pair<double, double>> points{};
    bool operator==(const MotionPath&) const = default;
};

// Indexes of the animation effect's alternatives: an entrance and an exit share one type.
inline constexpr std::size_t effect_entrance = 0;
inline constexpr std::size_t effect_exit = 1;
using AnimationEffect = std::variant<EffectStyle, EffectStyle, std::monostate, MotionPath>;

struct ShapeTrack {
    std::uint64_t shape_index = 0;  // position of the top-level entry in the slide's shapes
    double start_ms = 0;
    double duration_ms = 0;
    Easing easing = Easing::Linear;
    AnimationEffect effect{};
    bool operator==(const ShapeTrack&) const = default;
};

}  // namespace ondrel::render
