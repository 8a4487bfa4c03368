#pragma once
// The JSON form of fills: the tagged fill, its gradient stops, the picture fill with its stretch
// or tile mode, and the fractional rectangles they use.
#include "render/input/geometry_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

// Fill and BlipMode are bare std::variants; fields of those types name these codecs.
const serde::Codec& fill_codec();
const serde::Codec& blip_mode_codec();
const serde::Codec& serde_codec(const PathShade*);
const serde::Codec& serde_codec(const RectAlign*);
const serde::Codec& serde_codec(const RectFrac*);
const serde::Codec& serde_codec(const GradStop*);
const serde::Codec& serde_codec(const BlipFill*);

namespace fill {
const serde::Codec& serde_codec(const Solid*);
const serde::Codec& serde_codec(const Gradient*);
const serde::Codec& serde_codec(const Ref*);
const serde::Codec& serde_codec(const Pattern*);
// The picture fill's content is its BlipFill, whose members stand beside "kind".
const serde::Codec& serde_codec(const Blip*);
}  // namespace fill

namespace blip_mode {
const serde::Codec& serde_codec(const Stretch*);
const serde::Codec& serde_codec(const Tile*);
}  // namespace blip_mode


}  // namespace ondrel::render
