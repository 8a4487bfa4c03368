#pragma once
// A slide's whole p:timing built from its effects: a timing root holding the main sequence, one
// click group per mouse click, in each group sub-groups starting at fixed offsets, in each
// sub-group the effects that play together. Built as text; nothing is parsed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slides/model/animation.hpp"

namespace ondrel::slides {

struct TimingEffectEntry {
    std::uint32_t shape_id = 0;
    const ShapeAnimation* animation = nullptr;  // borrowed, never null
};

// The click groups of the effects (sorted by `order`, stably), ids taken from `next_id`; the text
// stands inside the main sequence's p:childTnLst. Empty for no effects.
std::string build_main_sequence_groups(const std::vector<TimingEffectEntry>& effects, std::uint32_t& next_id);
// An effect node whose text is already made, grouped by its animation's trigger and timing.
struct BuiltEffectNode {
    const ShapeAnimation* animation = nullptr;  // borrowed, never null
    std::string text;
};

// The click groups of ready nodes, in the order given; group ids are taken in document order.
std::string build_click_groups(const std::vector<BuiltEffectNode>& nodes, std::uint32_t& next_id);
// The complete p:timing (root id 1, main sequence id 2, the rest from 3); absent for no effects.
std::optional<std::string> build_timing_xml(const std::vector<TimingEffectEntry>& effects);

}  // namespace ondrel::slides
