#pragma once
// Reading a slide's animations from its p:timing text. Effects are the p:par elements whose time
// node carries a presetID; they are found by text search with nesting counted on literal tags,
// and only what the model holds is read (kind, category, trigger, delay, duration, motion path,
// interactive trigger). The timing text itself stays with the slide for the save.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/animation/timing_scan.hpp"
#include "slides/model/annotations.hpp"

namespace ondrel::slides {

// Every effect of the timing, in document order, numbered 0, 1, 2 ... in `order`.
std::vector<SlideEffect> read_slide_effects(std::string_view timing);
// The same effects as (spid, animation) pairs.
std::vector<std::pair<std::uint32_t, ShapeAnimation>> read_shape_animations(std::string_view timing);

// The effect p:par elements in the order of their starts. An element that is never closed ends
// the scan: effects that start after it are not returned.
std::vector<ByteRange> find_effect_pars(std::string_view timing);
// One effect p:par: its target (the first readable spid) and animation (order 0); absent without
// a readable presetID or spid.
std::optional<std::pair<std::uint32_t, ShapeAnimation>> parse_effect_par(std::string_view text);
// The animation of one effect p:par; absent without a readable presetID.
std::optional<ShapeAnimation> parse_shape_animation(std::string_view text);
// The effect kind a player means by a preset id within a preset class.
AnimationKind preset_kind(std::uint32_t preset_id, std::string_view preset_class);
AnimationCategory preset_category(std::string_view preset_class);
// The id of the first p:cTn of the text.
std::optional<std::uint32_t> effect_ctn_id(std::string_view text);
// The p:seq elements that carry nodeType="interactiveSeq", one per marker, in marker order.
std::vector<ByteRange> find_interactive_sequences(std::string_view timing);
// The shape whose click starts an interactive sequence.
std::optional<std::uint32_t> interactive_trigger_spid(std::string_view sequence_text);
// Equal in everything but `order`; motion paths compared by text and by every coordinate.
bool same_animation(const ShapeAnimation& a, const ShapeAnimation& b);

}  // namespace ondrel::slides
