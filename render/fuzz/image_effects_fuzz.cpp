// Any bytes as an image-effect list applied to a small picture: a list that reads changes the
// pixels, one that does not leaves every byte as it was; nothing may crash, overrun or exhaust the
// stack, however deep the text nests.
#include "render/effects/image_effects.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Five pixels and a partial one: grey ramps with alpha, and two bytes that are no pixel.
    std::array<std::uint8_t, 22> pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37);
    const auto before = pixels;
    const auto applied = render::apply_image_effects_json(pixels, text);
    if (!applied && pixels != before) std::abort();
    if (pixels[20] != before[20] || pixels[21] != before[21]) std::abort();
    return 0;
}
