#pragma once
// Picture bullets of written paragraphs. A picture bullet stays raw XML in the paragraph (an
// a:buBlip among the kept paragraph-property children) and, while the presentation is in memory,
// its r:embed holds "__img:" and the image id; the slide writer collects those ids to give the
// slide a relationship to each image.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/shape.hpp"

namespace ondrel::slides {

// The ranges of the a:buBlip elements of a text, in order; an unfinished element ends the scan.
std::vector<std::pair<std::size_t, std::size_t>> find_bu_blip_elements(std::string_view text);
// The image ids the picture bullets of the shapes refer to, each once, appended in order of
// appearance (text shapes, table cells and group children).
void collect_bullet_picture_ids(const std::vector<Shape>& shapes, std::vector<std::string>& ids);

}  // namespace ondrel::slides
