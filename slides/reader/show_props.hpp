#pragma once
// The slide-show settings of ppt/presProps.xml the editor shows: looping until stopped and the
// colour of the pen drawn with during the show.
#include <optional>
#include <string_view>

#include "slides/model/presentation.hpp"

namespace ondrel::slides {

// Present exactly when the text has a showPr element; malformed XML keeps what came before it.
std::optional<ShowProps> read_show_props(std::string_view xml_text);

}  // namespace ondrel::slides
