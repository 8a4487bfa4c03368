#pragma once
// The JSON form of a shape's style (its fill and its optional line), its frame, preset
// outline and effects, its table and group bodies, and the shape entry that holds them all.
#include "render/input/shape_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

const serde::Codec& serde_codec(const LineSpec*);
const serde::Codec& serde_codec(const ShapeStyle*);
const serde::Codec& serde_codec(const TableColumn*);
const serde::Codec& serde_codec(const TableCell*);
const serde::Codec& serde_codec(const TableRow*);
const serde::Codec& serde_codec(const TableBody*);
const serde::Codec& serde_codec(const Xfrm*);
const serde::Codec& serde_codec(const Preset*);
const serde::Codec& effect_spec_codec();
const serde::Codec& serde_codec(const ShapeBase*);
const serde::Codec& serde_codec(const GroupBody*);
const serde::Codec& serde_codec(const ShapeWithText*);

namespace effect {
const serde::Codec& serde_codec(const OuterShadow*);
const serde::Codec& serde_codec(const InnerShadow*);
const serde::Codec& serde_codec(const PresetShadow*);
const serde::Codec& serde_codec(const Glow*);
const serde::Codec& serde_codec(const SoftEdge*);
const serde::Codec& serde_codec(const Blur*);
const serde::Codec& serde_codec(const Reflection*);
const serde::Codec& serde_codec(const Unsupported*);
}  // namespace effect

}  // namespace ondrel::render
