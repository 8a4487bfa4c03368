// The JSON and MessagePack form of a shape's animation and its motion path.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "serde/dsl.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

namespace {

// A path point is a pair of plain numbers; one that is not finite is written as 0.0.
const serde::Codec& path_point_codec() {
    static const serde::detail_dsl::PairOf<double, double> codec(&finite_f64_codec, &finite_f64_codec);
    return codec;
}

const serde::Codec& path_points_codec() {
    static const serde::detail_dsl::VectorOf<std::pair<double, double>> codec(&path_point_codec);
    return codec;
}

constexpr std::array<std::string_view, 36> kAnimationKindNames = {
    "fade",        "fly",       "zoom",         "spin",         "motion_path", "wipe",      "bounce",
    "float",       "grow",      "shrink",       "appear",       "split",       "shape",     "wheel",
    "random_bars", "grow_turn", "faded_zoom",   "blinds",       "checkerboard", "dissolve", "diamond",
    "plus",        "wedge",     "strips",       "expand",       "swivel",      "rise_up",   "pulse",
    "transparency", "fill_color", "font_color", "line_color",   "teeter",      "path_arc",  "path_curve",
    "path_custom",
};

}  // namespace

const serde::Codec& serde_codec(const AnimationKind*) {
    static const auto codec = unit_enum<AnimationKind>("AnimationEffect", kAnimationKindNames);
    return codec;
}

const serde::Codec& serde_codec(const AnimationCategory*) {
    static const auto codec =
        unit_enum<AnimationCategory>("AnimationCategory", {"entrance", "emphasis", "exit", "motion_path", "media"});
    return codec;
}

const serde::Codec& serde_codec(const AnimationTrigger*) {
    static const auto codec =
        unit_enum<AnimationTrigger>("AnimationTrigger", {"on_click", "after_previous", "with_previous"});
    return codec;
}

const serde::Codec& serde_codec(const MotionPath*) {
    static const auto codec = record<MotionPath>("MotionPath")
                                  .field("raw", &MotionPath::raw)
                                  .field("points", &MotionPath::points, defaulted | with(&path_points_codec));
    return codec;
}

const serde::Codec& serde_codec(const ShapeAnimation*) {
    using A = ShapeAnimation;
    static const auto codec = record<A>("ShapeAnimation")
                                  .field("kind", &A::kind)
                                  .field("category", &A::category, defaulted)
                                  .field("delay_ms", &A::delay_ms, defaulted)
                                  .field("duration_ms", &A::duration_ms, defaulted)
                                  .field("trigger", &A::trigger, defaulted)
                                  .field("order", &A::order, defaulted)
                                  .field("motion_path", &A::motion_path, if_set);
    return codec;
}

}  // namespace ondrel::slides
