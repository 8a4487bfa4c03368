#pragma once
// The JSON form of colours and of the theme they resolve against: a base colour with its
// modifiers, the scheme slots, the theme's twelve colours and its colour map.
#include "render/input/geometry_input.hpp"
#include "serde/fwd.hpp"

namespace ondrel::render {

// ColorBase and SchemeSlot are a bare std::variant and a bare enumeration of this namespace;
// their codecs are named for the fields that hold them.
const serde::Codec& color_base_codec();
const serde::Codec& scheme_slot_codec();
const serde::Codec& serde_codec(const SrgbTriple*);

namespace color_base {
const serde::Codec& serde_codec(const Srgb*);
const serde::Codec& serde_codec(const Scheme*);
const serde::Codec& serde_codec(const Preset*);
const serde::Codec& serde_codec(const System*);
}  // namespace color_base

const serde::Codec& serde_codec(const ColorMod*);
const serde::Codec& serde_codec(const ColorSpec*);
const serde::Codec& serde_codec(const ClrMap*);
const serde::Codec& serde_codec(const Theme*);

}  // namespace ondrel::render
