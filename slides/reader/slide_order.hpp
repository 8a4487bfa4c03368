#pragma once
// Which slide parts a presentation shows, in which order: the p:sldIdLst of ppt/presentation.xml
// through the presentation's relationships, or, when that yields nothing, the numeric order of
// the ppt/slides/slideN.xml entries. Never fails; what it cannot use it logs and skips.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/zip/archive.hpp"
#include "slides/reader/rid_resolver.hpp"

namespace ondrel::slides {

struct SlideOrder {
    // (slide number, part name) in display order. The number is N of slideN.xml; a listed part
    // under another name takes its 1-based place in the list.
    std::vector<std::pair<std::uint32_t, std::string>> slides;
    // Part name to its 0-based place in `slides` (the first, for a part listed twice).
    SlidePartPositions positions;
};

SlideOrder read_slide_order(const zip::Archive& archive);

}  // namespace ondrel::slides
