#pragma once
// The presentation-wide settings of ppt/presentation.xml and the package around it: sections and
// custom shows (their slides as indices into the slide list), slide size, the embedded-font list
// and font relationships, the default text style, the root element's attributes and the content
// type of the main part. The raw fragments are put back as they were by a save.
#include <optional>
#include <string>
#include <string_view>

#include "core/zip/archive.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::slides {

// The text of the first element with this local name, from its start tag to its end tag.
std::optional<std::string> first_raw_element(std::string_view xml_text, std::string_view local_name);

// Fills sections, custom shows, slide size, fonts, default text style, root attributes and the
// main content type, and the show settings of ppt/presProps.xml. A missing ppt/presentation.xml leaves the defaults; nothing fails.
void read_presentation_props(const zip::Archive& archive, Presentation& presentation);

}  // namespace ondrel::slides
