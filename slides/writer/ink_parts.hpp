#pragma once
// Ink drawn on slides: each usable annotation becomes an ink part, an optional fallback picture,
// the slide relationships to them and the block the slide's shape tree receives. Ink parts and
// fallback pictures are numbered over the whole package; relationship ids per slide.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/slide.hpp"
#include "slides/writer/media_parts.hpp"

namespace ondrel::slides {

struct InkPackagePart {
    std::string part_name;
    std::string bytes;
    std::string content_type;
};

struct SlideInk {
    std::string blocks;         // rewritten blocks in annotation order
    std::string relationships;  // Relationship elements
};

struct InkPass {
    std::vector<SlideInk> slides;  // one per slide
    std::vector<InkPackagePart> ink_parts;
    std::vector<InkPackagePart> images;
};

// The extent of the first start tag of an element with that local name, any prefix.
std::optional<std::pair<std::size_t, std::size_t>> find_element_tag(std::string_view xml, std::string_view local_name);
// The contentPart's r:id set to `ink_rid`; with `image_rid` the fallback picture's r:embed set to
// it, without one the mc:Fallback removed. Nothing when the contentPart id cannot be set.
std::optional<std::string> rewrite_ink_block(std::string_view block, std::string_view ink_rid,
                                             const std::optional<std::string>& image_rid);

InkPass run_ink_pass(const std::vector<Slide>& slides, const SaveBytesLookup& lookup);
// One Override per ink part and then per fallback picture.
std::string ink_content_type_overrides(const InkPass& ink);

}  // namespace ondrel::slides
