#pragma once
// The animation of one shape, as the front end edits it and the timing writer emits it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::slides {

// Preset effects; the built-in animation catalogue names its presets with the same names.
enum class AnimationKind : std::uint8_t {
    Fade,
    Fly,
    Zoom,
    Spin,
    MotionPath,
    Wipe,
    Bounce,
    Float,
    Grow,
    Shrink,
    Appear,
    Split,
    Shape,
    Wheel,
    RandomBars,
    GrowTurn,
    FadedZoom,
    Blinds,
    Checkerboard,
    Dissolve,
    Diamond,
    Plus,
    Wedge,
    Strips,
    Expand,
    Swivel,
    RiseUp,
    Pulse,
    Transparency,
    FillColor,
    FontColor,
    LineColor,
    Teeter,
    PathArc,
    PathCurve,
    PathCustom,
};
// The JSON layer calls the same enumeration the animation effect.
using AnimationEffect = AnimationKind;

enum class AnimationCategory : std::uint8_t { Entrance, Emphasis, Exit, MotionPath, Media };

enum class AnimationTrigger : std::uint8_t { OnClick, AfterPrevious, WithPrevious };

// A motion path: the path text as written in the file, and the points computed from it, in
// fractions of the slide's width and height relative to the shape's starting place.
struct MotionPath {
    std::string raw;
    std::vector<std::pair<double, double>> points;

    bool operator==(const MotionPath&) const = default;
};

struct ShapeAnimation {
    AnimationKind kind = AnimationKind::Fade;
    AnimationCategory category = AnimationCategory::Entrance;
    std::uint32_t delay_ms = 0;
    std::uint32_t duration_ms = 500;
    AnimationTrigger trigger = AnimationTrigger::OnClick;
    std::uint32_t order = 0;
    std::optional<MotionPath> motion_path;

    bool operator==(const ShapeAnimation&) const = default;
};

}  // namespace ondrel::slides
