#pragma once
// Hands a slide's animations to its shapes: an effect belongs to the text shape whose source id
// is the effect's spid (text shapes are the only ones whose model record has an animation).
#include <string_view>
#include <vector>

#include "slides/model/shape.hpp"

namespace ondrel::slides {

// Sets the animation of every text shape (groups entered) that an effect of the timing targets.
// A shape with several effects keeps the first, in document order.
void attach_shape_animations(std::vector<Shape>& shapes, std::string_view timing);

}  // namespace ondrel::slides
