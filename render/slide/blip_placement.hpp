#pragma once
// Where a picture fill goes in a shape's box: stretched into an inset rectangle (optionally
// cropped) or repeated as tiles, with the clip rectangle, the opacity and what was not honoured.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/geometry/custom_geometry.hpp"
#include "render/input/geometry_input.hpp"

namespace ondrel::render {

enum class BlipWarning : std::uint8_t {
    PictureMissing = 0,
    TileSizeUnusable = 1,
    TooManyTiles = 2,
    CropIgnoredWhenTiled = 3,
};

struct BlipPlacement {
    std::optional<BoxF> clip{};
    std::vector<BoxF> images{};  // the whole picture is drawn into each
    std::vector<BlipWarning> warnings{};
    double alpha = 1;
};

// At most this many tiles, whatever the scale factors.
inline constexpr std::uint64_t max_blip_tiles = 4096;

BlipPlacement place_blip_fill(const BlipFill& fill, const BoxF& box, double dpi);

// The overlap of two rectangles; nothing unless both its sides are above 0.
std::optional<BoxF> intersect_rects(const BoxF& a, const BoxF& b);

}  // namespace ondrel::render
