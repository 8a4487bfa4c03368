#pragma once
// The transition and timing elements of a written slide part. Kept markup goes back as read when
// it still says what the model says; a transition edited in the model is written from it; the
// kept timing follows the shapes to the ids they were written with, and a slide without one gets
// a timing built from its shapes' animations.
#include <cstdint>
#include <set>
#include <string>

#include "slides/model/slide.hpp"
#include "slides/writer/shape_tree.hpp"

namespace ondrel::slides {

// Appends the slide's p:transition (kept or from the model) and its p:timing: the kept one with
// every spid pointed at the written shape, or one built from the written text shapes'
// animations. `written_ids` are the cNvPr ids of the written shape tree.
void write_transition_and_timing(std::string& out, const Slide& slide, const ShapeTreeIds& ids,
                                 const std::set<std::uint32_t>& written_ids);

}  // namespace ondrel::slides
