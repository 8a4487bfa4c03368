#pragma once
// DrawingML colours to bytes: a base colour (sRGB, a theme slot through the colour map, a preset
// or a system colour name) with its modifiers applied in order on unrounded working values, and
// rounded once at the end. Nothing fails: an unknown name is mid grey before its modifiers.
#include <optional>
#include <string_view>

#include "render/input/geometry_input.hpp"
#include "render/rgba.hpp"

namespace ondrel::render {

Rgba resolve_color(const ColorSpec& color, const Theme& theme);

struct RgbF {
    double r = 0, g = 0, b = 0;  // 0 to 255, unrounded
};

// Saturation and lightness are clamped to 0-1; the hue wraps into 0-360 degrees.
RgbF hsl_to_rgb(double hue_deg, double saturation, double lightness);

// The preset colour of a name, compared exactly (long and dk/lt/med short forms); nothing for an
// unknown name.
std::optional<SrgbTriple> preset_color(std::string_view name);

// The system colour of a name, compared exactly; nothing for an unknown name.
std::optional<SrgbTriple> system_color(std::string_view name);

}  // namespace ondrel::render
