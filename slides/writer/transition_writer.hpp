#pragma once
// The p:transition of a written slide. The markup kept from the opened file goes back byte for
// byte while the model still says what it says; otherwise the model's transition is written, with
// the newer transitions (a duration, flash, morph) inside mc:AlternateContent so that older
// readers get a plain fallback. The few details the model does not hold (advClick, the attributes
// of split and of effects the reader did not map) are copied from the kept markup.
#include <string>

#include "slides/model/slide.hpp"

namespace ondrel::slides {

// Appends the slide's transition markup, if it has one.
void write_slide_transition(std::string& out, const Slide& slide);

}  // namespace ondrel::slides
