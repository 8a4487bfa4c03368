#pragma once
// Theme colours as the cell styles use them: the twelve scheme colours of a workbook theme and
// the luminance modifiers by which a tint lightens or darkens one of them. Luminance works in
// HSL space on unrounded channels; only the final colour is rounded (halves away from zero) and
// limited to 0..255.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// Scheme slots in theme order; every slot maps to itself (the cell styles use no colour map).
enum class SchemeSlot : std::uint8_t {
    dk1, lt1, dk2, lt2, accent1, accent2, accent3, accent4, accent5, accent6, hlink, fol_hlink
};

struct Theme {
    std::array<Rgb, 12> slots{};  // indexed by SchemeSlot
    const Rgb& at(SchemeSlot slot) const { return slots[static_cast<std::size_t>(slot)]; }
};

struct ColorMod {
    enum class Kind : std::uint8_t { lum_mod, lum_off };
    Kind kind = Kind::lum_mod;
    double value = 0.0;  // a plain fraction: 0.75 multiplies the luminance by three quarters
};

// "#"s in front removed, then exactly six hexadecimal digits (either case); anything else none.
std::optional<Rgb> parse_hex_rgb(std::string_view text);

// Positions 0..11 of a theme colour list become dk1 .. folHlink through parse_hex_rgb; a missing
// or unparsable position is black; positions after 11 are ignored.
Theme theme_from_colors(const std::vector<std::string>& colors);

// The slot's colour with the modifiers applied in order.
Rgb resolve_color(SchemeSlot slot, std::span<const ColorMod> mods, const Theme& theme);

// "RRGGBB", upper case.
std::string rgb_hex(Rgb color);

}  // namespace ondrel::sheets::styles
