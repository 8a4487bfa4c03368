#include "sheets/styles/theme_color.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::sheets::styles {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Hsl {
    double h = 0;  // degrees
    double s = 0;
    double l = 0;
};

// Channels on the 0..255 scale, unrounded.
struct Channels {
    double r = 0;
    double g = 0;
    double b = 0;
};

constexpr double kTiny = 1e-9;

Hsl to_hsl(const Channels& c) {
    const double r = c.r / 255.0;
    const double g = c.g / 255.0;
    const double b = c.b / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    Hsl out;
    out.l = (max + min) / 2.0;
    const double d = max - min;
    if (std::fabs(d) < kTiny) return out;
    out.s = out.l > 0.5 ? d / (2.0 - max - min) : d / (max + min);
    double h = 0;
    if (std::fabs(max - r) < kTiny) {
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    } else if (std::fabs(max - g) < kTiny) {
        h = (b - r) / d + 2.0;
    } else {
        h = (r - g) / d + 4.0;
    }
    out.h = h * 60.0;
    return out;
}

double hue_channel(double p, double q, double t) {
    t = t - std::floor(t);  // into 0 <= t < 1
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

Channels hsl_to_rgb(const Hsl& in) {
    double h = std::fmod(in.h, 360.0);
    if (h < 0) h += 360.0;
    h /= 360.0;
    const double s = std::clamp(in.s, 0.0, 1.0);
    const double l = std::clamp(in.l, 0.0, 1.0);
    if (std::fabs(s) < kTiny) return {l * 255.0, l * 255.0, l * 255.0};
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    return {hue_channel(p, q, h + 1.0 / 3.0) * 255.0, hue_channel(p, q, h) * 255.0,
            hue_channel(p, q, h - 1.0 / 3.0) * 255.0};
}

std::uint8_t to_byte(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    const double rounded = std::round(v);  // halves away from zero
    return rounded >= 255.0 ? 255 : static_cast<std::uint8_t>(rounded);
}

}  // namespace

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
    while (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> bytes{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int hi = hex_digit(text[2 * i]);
        const int lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgb{bytes[0], bytes[1], bytes[2]};
}

Theme theme_from_colors(const std::vector<std::string>& colors) {
    Theme theme;
    for (std::size_t i = 0; i < theme.slots.size() && i < colors.size(); ++i) {
        theme.slots[i] = parse_hex_rgb(colors[i]).value_or(Rgb{});
    }
    return theme;
}

Rgb resolve_color(SchemeSlot slot, std::span<const ColorMod> mods, const Theme& theme) {
    const Rgb base = theme.at(slot);
    if (mods.empty()) return base;
    Channels c{static_cast<double>(base.r), static_cast<double>(base.g), static_cast<double>(base.b)};
    for (const ColorMod& m : mods) {
        Hsl hsl = to_hsl(c);
        if (m.kind == ColorMod::Kind::lum_mod) {
            hsl.l = std::clamp(hsl.l * m.value, 0.0, 1.0);
        } else {
            hsl.l = std::clamp(hsl.l + m.value, 0.0, 1.0);
        }
        c = hsl_to_rgb(hsl);
    }
    return Rgb{to_byte(c.r), to_byte(c.g), to_byte(c.b)};
}

std::string rgb_hex(Rgb color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(6, '0');
    const std::uint8_t bytes[3] = {color.r, color.g, color.b};
    for (std::size_t i = 0; i < 3; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace ondrel::sheets::styles
