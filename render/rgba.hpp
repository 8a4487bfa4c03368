#pragma once
// A resolved colour: red, green, blue and opacity, 255 opaque.
#include <cstdint>

namespace ondrel::render {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
};

inline constexpr Rgba opaque_black{0, 0, 0, 255};

}  // namespace ondrel::render
