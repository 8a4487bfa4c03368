#pragma once
// A slide's transition: the effect element inside p:transition mapped to a TransitionKind, the
// timing attributes of the transition start tag, and the editable transition derived from the
// kept markup only when the model can hold that markup without loss (PowerPoint extension
// effects stay raw in transition_xml).
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/xml/reader.hpp"
#include "slides/model/slide.hpp"

namespace ondrel::slides {

// The kind of an effect element by its local name; an unknown name comes back as Unknown.
TransitionKind transition_kind_from_element(std::string_view local_name, const xml::Event& element);

// dur (milliseconds) and spd of a transition start tag.
std::pair<std::optional<std::uint32_t>, std::optional<TransitionSpeed>> read_transition_speed_attrs(
    const xml::Event& tag);
// advTm (milliseconds) and resetSlideOnClick; an unreadable advTm leaves its slot as it was.
void read_transition_advance_attrs(const xml::Event& tag, std::optional<std::uint32_t>& advance_ms,
                                   std::optional<bool>& reset_on_click);

// The first transition's attributes and the first effect found in an open transition (outside
// sndAc). No effect element: no transition.
std::optional<SlideTransition> read_transition(std::string_view slide_xml);

// The editable transition of kept transition markup, or nothing when the model would lose part
// of it (p14/p15 extension effects other than a lone flash; morph is recognised).
std::optional<SlideTransition> transition_from_xml(std::string_view fragment);

}  // namespace ondrel::slides
