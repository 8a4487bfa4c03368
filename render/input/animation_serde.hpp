#pragma once
// The JSON form of the animation tracks of a slide render request.
#include "render/input/animation_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

const serde::Codec& serde_codec(const Easing*);
const serde::Codec& serde_codec(const EffectStyle*);
const serde::Codec& serde_codec(const MotionPath*);
// AnimationEffect is a bare std::variant; the track's field names this codec.
const serde::Codec& animation_effect_codec();
const serde::Codec& serde_codec(const ShapeTrack*);

}  // namespace ondrel::render
