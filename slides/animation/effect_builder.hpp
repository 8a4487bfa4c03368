#pragma once
// The p:par of one animation effect, built from the preset catalogue's template for its kind and
// category (patched for trigger, delay, duration, shape, motion path, group and node ids), or a
// small built-in markup for the pairs the catalogue does not cover.
#include <cstdint>
#include <optional>
#include <string>

#include "slides/model/animation.hpp"

namespace ondrel::slides {

// The category the effect is built as: a stored entrance of an emphasis-only kind is an emphasis,
// of a path kind a motion path.
AnimationCategory effective_category(const ShapeAnimation& animation);

// Takes one id from `next_id` for the effect node and one per behaviour node, in document order.
std::string build_effect_xml(const ShapeAnimation& animation, std::uint32_t shape_id,
                             std::optional<std::uint32_t> group_id, std::uint32_t& next_id);

}  // namespace ondrel::slides
