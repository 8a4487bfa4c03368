#pragma once
// Namespace declarations a written slide part needs for the raw XML it writes back unchanged.
// The root declares a, r and p; kept markup (transition, extension lists, OLE and SmartArt
// blocks, ink, alternate-content shapes) may use prefixes the opened part declared on its root.
#include <string>

#include "slides/model/slide.hpp"

namespace ondrel::slides {

// The declarations (each " xmlns:P=\"URI\"") to add to the p:sld start tag: well-known prefixes
// first, then the opened root's declarations of the other prefixes used, in prefix order. A prefix
// nobody can declare is logged and left out.
std::string slide_namespace_declarations(const Slide& slide);

}  // namespace ondrel::slides
