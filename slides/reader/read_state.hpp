#pragma once
// The per-read state of one package read: picture bytes by content id, the slide order that
// slide links resolve against, and the caches that make each theme, colour map, layout and master
// part parsed once however many slides use it. Owned by one read and dropped with it.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "slides/image_cache.hpp"
#include "slides/model/shape.hpp"
#include "slides/reader/rid_resolver.hpp"
#include "slides/theme/theme_colors.hpp"
#include "slides/theme/theme_parts.hpp"

namespace ondrel::slides {

// How often each kind of part was parsed during the read; the caches keep these at one per part.
struct PartParseCounts {
    std::size_t themes = 0;
    std::size_t colour_maps = 0;
    std::size_t templates = 0;  // layout and master shape trees

    bool operator==(const PartParseCounts&) const = default;
};

struct PackageReadState {
    ImageMap images;
    SlidePartPositions slide_positions;
    std::map<std::string, ThemeColors, std::less<>> themes;  // theme part to its scheme
    std::map<std::string, ClrMap, std::less<>> colour_maps;  // master part to its colour map
    // Part to its complete shape list, placeholders included; only successful reads.
    std::map<std::string, std::vector<Shape>, std::less<>> masters;
    std::map<std::string, std::vector<Shape>, std::less<>> layouts;
    PartParseCounts parses;
};

}  // namespace ondrel::slides
