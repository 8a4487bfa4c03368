#pragma once
// DrawingML picture recolouring (grayscale, bi-level, duotone, luminance, hue/saturation/lightness
// and colour change) on 8-bit RGBA pixels, in place. A picture reference that carries effects is
// the picture's key, the marker "|fx:", then the effect list as JSON text. The list is read whole
// before any byte changes: a list that does not read leaves the pixels as they were.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::serde {
class Codec;
}

namespace ondrel::render {

using ColorTriple = std::array<std::uint8_t, 3>;

namespace image_effect {
struct Grayscale {};
struct BiLevel {
    double thresh = 0;  // luma, 0 to 1
};
struct Duotone {
    ColorTriple dark{}, light{};
};
struct Lum {
    double bright = 0, contrast = 0;  // fractions, clamped to -1..1 when applied
};
struct Hsl {
    double hue = 0;  // degrees added
    double sat = 0, lum = 0;
};
struct ClrChange {
    ColorTriple from{}, to{};
    double to_alpha = 0;
};
}  // namespace image_effect

struct ImageEffect : std::variant<image_effect::Grayscale, image_effect::BiLevel, image_effect::Duotone,
                                  image_effect::Lum, image_effect::Hsl, image_effect::ClrChange> {
    using variant::variant;
};

const serde::Codec& serde_codec(const ImageEffect*);

inline constexpr std::string_view image_effects_marker = "|fx:";

// Reads the whole list, then applies it. The error is the reader's message with
// " at line L column C".
std::expected<void, std::string> apply_image_effects_json(std::span<std::uint8_t> rgba, std::string_view effects_json);

// Pixels are consecutive RGBA quadruples; a final group of fewer than 4 bytes is left alone.
void apply_effects_to_pixels(std::span<std::uint8_t> rgba, std::span<const ImageEffect> effects);

}  // namespace ondrel::render
