#pragma once
// Picture bytes to 8-bit RGBA pixels and back to PNG, for pictures that must be changed before
// they reach a page (recoloured by image effects). Decoding knows what the PDF writer knows
// (PNG, GIF, WebP, TIFF, BMP) plus JPEG, decoded here through libjpeg-turbo; pictures declaring
// more pixels than the writer accepts are refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::render {

struct RgbaPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width x height x 4, rows top to bottom
};

// Nothing for bytes no decoder reads.
std::optional<RgbaPicture> decode_picture(std::span<const std::uint8_t> bytes);

// Nothing when the pixel count does not match the size or the encoder fails.
std::optional<std::string> encode_png(const RgbaPicture& picture);

// The picture under a "|fx:" reference: decoded, recoloured by the effect list and encoded as
// PNG. Nothing when any step fails (the list's message is not kept: the page shows no picture).
std::optional<std::string> picture_with_effects(std::span<const std::uint8_t> bytes, std::string_view effects_json);

}  // namespace ondrel::render
