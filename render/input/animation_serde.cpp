// Tracks are read straight from the request: every field is required and none accepts null; the
// effect is adjacently tagged ("effect" beside "value"), and a motion path's points are exact
// [x, y] pairs.
#include "render/input/animation_serde.hpp"

#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Easing*) {
    static const auto codec = unit_enum<Easing>("Easing", {"linear", "easeIn", "easeOut", "easeInOut"});
    return codec;
}

const serde::Codec& serde_codec(const EffectStyle*) {
    static const auto codec = unit_enum<EffectStyle>("EffectStyle", {"fade", "fly", "zoom", "spin"});
    return codec;
}

const serde::Codec& serde_codec(const MotionPath*) {
    static const auto codec = record<MotionPath>("MotionPath").field("points", &MotionPath::points);
    return codec;
}

const serde::Codec& animation_effect_codec() {
    static const auto codec = enum_of<AnimationEffect>("Effect", adjacently_tagged("effect", "value"))
                                  .variant("entrance")
                                  .variant("exit")
                                  .variant("emphasis")
                                  .variant("motion");
    return codec;
}

const serde::Codec& serde_codec(const ShapeTrack*) {
    static const auto codec = record<ShapeTrack>("ShapeTrack")
                                  .field("shape_index", &ShapeTrack::shape_index)
                                  .field("start_ms", &ShapeTrack::start_ms)
                                  .field("duration_ms", &ShapeTrack::duration_ms)
                                  .field("easing", &ShapeTrack::easing)
                                  .field("effect", &ShapeTrack::effect, &animation_effect_codec);
    return codec;
}

}  // namespace ondrel::render
