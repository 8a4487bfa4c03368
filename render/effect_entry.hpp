#pragma once
// One shape effect (shadow, glow, soft edge, blur, reflection) as the display list carries it: a
// name, the page area it covers and its parameters in pixels. The consumer of the list decides
// how to draw it; the PDF writer leaves it unpainted and says so.
#include <string>

#include "serde/json.hpp"

namespace ondrel::render {

struct EffectEntry {
    std::string name{};
    double x = 0, y = 0, w = 0, h = 0;  // bounds, page pixels
    serde::Json params = serde::Json::object_as_written();
};

}  // namespace ondrel::render
