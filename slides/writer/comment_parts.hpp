#pragma once
// The modern comments of a slide and the authors part of the package. A slide whose comments
// the opened file held as a comment list gets that list back as it was read; a slide whose
// comments were all made in the editor gets a new list, each comment with its replies and a
// marker naming the slide.
#include <cstdint>
#include <optional>
#include <string>

#include "slides/model/slide.hpp"

namespace ondrel::slides {

// The comment list of the slide at `position` (from 0), or nothing when it has no modern comments.
std::optional<std::string> write_modern_comments_part(const Slide& slide, std::size_t position);
// The authors part: the kept one with the new comment authors added, a new one, or nothing.
std::optional<std::string> write_authors_part(const std::optional<std::string>& authors_xml,
                                              const std::vector<Slide>& slides);

}  // namespace ondrel::slides
