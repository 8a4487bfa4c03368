#pragma once
// The pixel size of a picture read from its header only: the format is recognised from the
// leading bytes (never the name) and no pixel data is decoded, so hostile image data costs a
// few bounded reads. PNG, JPEG, GIF, WebP, BMP, ICO and TIFF.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ondrel::slides {

// Width and height in pixels; nothing when the format is unknown, the header is cut short or
// damaged, or either dimension is 0.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(std::string_view bytes);

}  // namespace ondrel::slides
