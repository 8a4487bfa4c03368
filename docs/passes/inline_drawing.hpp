#pragma once
// Inline drawings the builder cannot write (a picture read with its own drawing XML: a crop, an
// outline, a description) travel as "__IDRW:n__" markers at the end of their run's text; this
// pass puts drawing n back in place of its marker, inside the same run, right after the run's
// text element (which disappears when the marker was all it held).
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondrel::docs::passes {

std::string replace_drawing_markers(std::string_view xml, const std::vector<std::string>& drawings);
// Over the main part and the header and footer parts; the input package when the list is empty
// or no marker changed a part.
Result<std::string, std::string> inline_drawing_pass(std::string_view package, const std::vector<std::string>& drawings);

}  // namespace ondrel::docs::passes
