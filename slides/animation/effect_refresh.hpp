#pragma once
// The new text of a kept effect node whose model effect changed. A pure retiming (trigger, delay,
// duration) is written into the kept node so that everything the model does not hold survives;
// any other change regenerates the node, keeping its build-group number for the build list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "slides/animation/timing_edits.hpp"
#include "slides/model/animation.hpp"

namespace ondrel::slides {

// The node with its node type, start delay and full-length durations set from `updated`; absent
// when kind, category or path differ or the retimed node would not read back as `updated`.
std::optional<std::string> retime_effect_node(std::string_view node, const ShapeAnimation& old,
                                              const ShapeAnimation& updated);
// The node's new text for the model's animation, aimed at the shape's written id; absent when
// the node needs no change or cannot be read. Only a regeneration takes ids from `next_id`; it
// targets `regenerated_spid` when given, else the node's shape under its written id.
std::optional<std::string> refresh_effect_node(std::string_view node,
                                               const std::optional<std::pair<std::uint32_t, ShapeAnimation>>& info,
                                               const ShapeAnimation& wanted, const RenumberedIds& renumbered,
                                               std::uint32_t& next_id,
                                               std::optional<std::uint32_t> regenerated_spid = std::nullopt);

}  // namespace ondrel::slides
