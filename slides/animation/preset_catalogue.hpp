#pragma once
// The built-in effect templates: for each supported kind and category one complete effect p:par,
// authored for a 1250 ms effect on shape id 2, with the preset ids players recognise. The text
// ships embedded as JSON lines and is parsed once, on first use; afterwards it is read-only and
// shared by every thread.
#include <optional>
#include <string>
#include <vector>

#include "slides/model/animation.hpp"

namespace ondrel::slides {

struct PresetEffectEntry {
    AnimationKind kind = AnimationKind::Fade;
    AnimationCategory category = AnimationCategory::Entrance;
    std::string xml;
};

// The 46 templates in catalogue order.
const std::vector<PresetEffectEntry>& preset_effect_catalogue();

// A fresh copy of the template for the pair: the catalogue's own, or one derived from it (shrink
// from grow, the custom path from the straight path, the exit of a filter entrance from the fade
// exit); absent for a pair with neither.
std::optional<std::string> preset_effect_template(AnimationKind kind, AnimationCategory category);

}  // namespace ondrel::slides
