#include "render/effects/color.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "render/float.hpp"

namespace ondrel::render {
namespace {

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr SrgbTriple triple_of(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
}

// The long names of the preset colours with their CSS/SVG values. The dk, lt and med short forms
// are not listed: they are read by expanding the prefix (see preset_color).
constexpr std::array<NamedColor, 147> long_preset_colors{{
    {"aliceBlue", 0xF0F8FF}, {"antiqueWhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedAlmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueViolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlyWood", 0xDEB887}, {"cadetBlue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerBlue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkBlue", 0x00008B}, {"darkCyan", 0x008B8B}, {"darkGoldenrod", 0xB8860B},
    {"darkGray", 0xA9A9A9}, {"darkGrey", 0xA9A9A9}, {"darkGreen", 0x006400}, {"darkKhaki", 0xBDB76B},
    {"darkMagenta", 0x8B008B}, {"darkOliveGreen", 0x556B2F}, {"darkOrange", 0xFF8C00},
    {"darkOrchid", 0x9932CC}, {"darkRed", 0x8B0000}, {"darkSalmon", 0xE9967A},
    {"darkSeaGreen", 0x8FBC8F}, {"darkSlateBlue", 0x483D8B}, {"darkSlateGray", 0x2F4F4F},
    {"darkSlateGrey", 0x2F4F4F}, {"darkTurquoise", 0x00CED1}, {"darkViolet", 0x9400D3},
    {"deepPink", 0xFF1493}, {"deepSkyBlue", 0x00BFFF}, {"dimGray", 0x696969}, {"dimGrey", 0x696969},
    {"dodgerBlue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralWhite", 0xFFFAF0},
    {"forestGreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostWhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"grey", 0x808080},
    {"green", 0x008000}, {"greenYellow", 0xADFF2F}, {"honeydew", 0xF0FFF0}, {"hotPink", 0xFF69B4},
    {"indianRed", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA}, {"lavenderBlush", 0xFFF0F5}, {"lawnGreen", 0x7CFC00},
    {"lemonChiffon", 0xFFFACD}, {"lightBlue", 0xADD8E6}, {"lightCoral", 0xF08080},
    {"lightCyan", 0xE0FFFF}, {"lightGoldenrodYellow", 0xFAFAD2}, {"lightGray", 0xD3D3D3},
    {"lightGrey", 0xD3D3D3}, {"lightGreen", 0x90EE90}, {"lightPink", 0xFFB6C1},
    {"lightSalmon", 0xFFA07A}, {"lightSeaGreen", 0x20B2AA}, {"lightSkyBlue", 0x87CEFA},
    {"lightSlateGray", 0x778899}, {"lightSlateGrey", 0x778899}, {"lightSteelBlue", 0xB0C4DE},
    {"lightYellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limeGreen", 0x32CD32}, {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumAquamarine", 0x66CDAA},
    {"mediumBlue", 0x0000CD}, {"mediumOrchid", 0xBA55D3}, {"mediumPurple", 0x9370DB},
    {"mediumSeaGreen", 0x3CB371}, {"mediumSlateBlue", 0x7B68EE}, {"mediumSpringGreen", 0x00FA9A},
    {"mediumTurquoise", 0x48D1CC}, {"mediumVioletRed", 0xC71585}, {"midnightBlue", 0x191970},
    {"mintCream", 0xF5FFFA}, {"mistyRose", 0xFFE4E1}, {"moccasin", 0xFFE4B5},
    {"navajoWhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldLace", 0xFDF5E6}, {"olive", 0x808000},
    {"oliveDrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangeRed", 0xFF4500}, {"orchid", 0xDA70D6},
    {"paleGoldenrod", 0xEEE8AA}, {"paleGreen", 0x98FB98}, {"paleTurquoise", 0xAFEEEE},
    {"paleVioletRed", 0xDB7093}, {"papayaWhip", 0xFFEFD5}, {"peachPuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderBlue", 0xB0E0E6}, {"purple", 0x800080},
    {"red", 0xFF0000}, {"rosyBrown", 0xBC8F8F}, {"royalBlue", 0x4169E1}, {"saddleBrown", 0x8B4513},
    {"salmon", 0xFA8072}, {"sandyBrown", 0xF4A460}, {"seaGreen", 0x2E8B57}, {"seaShell", 0xFFF5EE},
    {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyBlue", 0x87CEEB}, {"slateBlue", 0x6A5ACD},
    {"slateGray", 0x708090}, {"slateGrey", 0x708090}, {"snow", 0xFFFAFA}, {"springGreen", 0x00FF7F},
    {"steelBlue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF}, {"whiteSmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowGreen", 0x9ACD32},
}};

// Windows' default system colours, by the names DrawingML uses for them.
constexpr std::array<NamedColor, 29> system_colors{{
    {"scrollBar", 0xC8C8C8}, {"background", 0x000000}, {"activeCaption", 0x99B4D1},
    {"inactiveCaption", 0xBFCDDB}, {"menu", 0xF0F0F0}, {"window", 0xFFFFFF}, {"menuText", 0x000000},
    {"windowText", 0x000000}, {"captionText", 0x000000}, {"activeBorder", 0xB4B4B4},
    {"inactiveBorder", 0xF4F7FC}, {"infoText", 0x000000}, {"infoBk", 0xFFFFE1},
    {"menuHighlight", 0x3399FF}, {"menuBar", 0xF0F0F0}, {"appWorkspace", 0xABABAB},
    {"highlight", 0x0078D7}, {"highlightText", 0xFFFFFF}, {"btnFace", 0xF0F0F0},
    {"btnShadow", 0xA0A0A0}, {"grayText", 0x6D6D6D}, {"btnText", 0x000000},
    {"inactiveCaptionText", 0x434E54}, {"btnHighlight", 0xFFFFFF}, {"3dDkShadow", 0x696969},
    {"3dLight", 0xE3E3E3}, {"hotLight", 0x0066CC}, {"gradientActiveCaption", 0xB9D1EA},
    {"gradientInactiveCaption", 0xD7E4F2},
}};

template <std::size_t N>
std::optional<SrgbTriple> find_named(const std::array<NamedColor, N>& table, std::string_view name) {
    for (const NamedColor& c : table) {
        if (c.name == name) return triple_of(c.rgb);
    }
    return std::nullopt;
}

constexpr SrgbTriple unknown_grey{128, 128, 128};

SrgbTriple theme_color(const Theme& theme, SchemeSlot slot) {
    switch (slot) {
        case SchemeSlot::Dk1: case SchemeSlot::Tx1: return theme.dk1;
        case SchemeSlot::Lt1: case SchemeSlot::Bg1: return theme.lt1;
        case SchemeSlot::Dk2: case SchemeSlot::Tx2: return theme.dk2;
        case SchemeSlot::Lt2: case SchemeSlot::Bg2: return theme.lt2;
        case SchemeSlot::Accent1: return theme.accent1;
        case SchemeSlot::Accent2: return theme.accent2;
        case SchemeSlot::Accent3: return theme.accent3;
        case SchemeSlot::Accent4: return theme.accent4;
        case SchemeSlot::Accent5: return theme.accent5;
        case SchemeSlot::Accent6: return theme.accent6;
        case SchemeSlot::Hlink: return theme.hlink;
        case SchemeSlot::FolHlink: return theme.fol_hlink;
    }
    return theme.dk1;
}

// The map is applied once: a map that sends tx1 to bg1 selects lt1 and stops there.
SrgbTriple scheme_color(const Theme& theme, SchemeSlot slot) {
    const ClrMap& m = theme.clr_map;
    switch (slot) {
        case SchemeSlot::Dk1: case SchemeSlot::Lt1: case SchemeSlot::Dk2: case SchemeSlot::Lt2:
            return theme_color(theme, slot);
        case SchemeSlot::Tx1: return theme_color(theme, m.tx1);
        case SchemeSlot::Bg1: return theme_color(theme, m.bg1);
        case SchemeSlot::Tx2: return theme_color(theme, m.tx2);
        case SchemeSlot::Bg2: return theme_color(theme, m.bg2);
        case SchemeSlot::Accent1: return theme_color(theme, m.accent1);
        case SchemeSlot::Accent2: return theme_color(theme, m.accent2);
        case SchemeSlot::Accent3: return theme_color(theme, m.accent3);
        case SchemeSlot::Accent4: return theme_color(theme, m.accent4);
        case SchemeSlot::Accent5: return theme_color(theme, m.accent5);
        case SchemeSlot::Accent6: return theme_color(theme, m.accent6);
        case SchemeSlot::Hlink: return theme_color(theme, m.hlink);
        case SchemeSlot::FolHlink: return theme_color(theme, m.fol_hlink);
    }
    return theme.dk1;
}

struct BaseVisitor {
    const Theme& theme;
    SrgbTriple operator()(const color_base::Srgb& c) const { return {c.r, c.g, c.b}; }
    SrgbTriple operator()(const color_base::Scheme& c) const { return scheme_color(theme, c.slot); }
    SrgbTriple operator()(const color_base::Preset& c) const {
        return preset_color(c.name).value_or(unknown_grey);
    }
    SrgbTriple operator()(const color_base::System& c) const {
        if (c.last) return *c.last;
        return system_color(c.name).value_or(unknown_grey);
    }
};

struct Hsl {
    double h = 0, s = 0, l = 0;
};

constexpr double achromatic_epsilon = 1e-9;

Hsl rgb_to_hsl(const RgbF& c) {
    const double r = c.r / 255, g = c.g / 255, b = c.b / 255;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    Hsl out;
    out.l = (max + min) / 2;
    const double d = max - min;
    if (std::fabs(d) < achromatic_epsilon) return out;
    out.s = out.l > 0.5 ? d / (2 - max - min) : d / (max + min);
    double h = 0;
    if (std::fabs(max - r) < achromatic_epsilon) {
        h = (g - b) / d + (g < b ? 6 : 0);
    } else if (std::fabs(max - g) < achromatic_epsilon) {
        h = (b - r) / d + 2;
    } else {
        h = (r - g) / d + 4;
    }
    out.h = h * 60;
    return out;
}

double wrap(double value, double period) {
    double r = std::fmod(value, period);
    if (r < 0) r += period;
    return r;
}

double hue_channel(double p, double q, double t) {
    t = wrap(t, 1.0);
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

double clamp_value(double v, double lo, double hi) { return std::clamp(v, lo, hi); }

// std::clamp keeps a NaN (every comparison is false), so NaN flows on to the final rounding,
// which turns it into 0, as the working colour is meant to behave.
struct Working {
    RgbF rgb;
    double a = 255;
};

template <typename F>
void through_hsl(Working& w, F change) {
    Hsl hsl = rgb_to_hsl(w.rgb);
    change(hsl);
    w.rgb = hsl_to_rgb(hsl.h, hsl.s, hsl.l);
}

void apply_mod(Working& w, const ColorMod& mod) {
    const double v = mod.value;
    switch (mod.kind) {
        case ColorModKind::Alpha: w.a = clamp_value(v * 255, 0, 255); return;
        case ColorModKind::AlphaMod: w.a = clamp_value(w.a * v, 0, 255); return;
        case ColorModKind::AlphaOff: w.a = clamp_value(w.a + v * 255, 0, 255); return;
        case ColorModKind::Tint:
            for (double* c : {&w.rgb.r, &w.rgb.g, &w.rgb.b}) *c = clamp_value(*c * v + 255 * (1 - v), 0, 255);
            return;
        case ColorModKind::Shade:
            for (double* c : {&w.rgb.r, &w.rgb.g, &w.rgb.b}) *c = clamp_value(*c * v, 0, 255);
            return;
        case ColorModKind::Inv:
            for (double* c : {&w.rgb.r, &w.rgb.g, &w.rgb.b}) *c = 255 - *c;
            return;
        case ColorModKind::LumMod: through_hsl(w, [v](Hsl& c) { c.l = clamp_value(c.l * v, 0, 1); }); return;
        case ColorModKind::LumOff: through_hsl(w, [v](Hsl& c) { c.l = clamp_value(c.l + v, 0, 1); }); return;
        case ColorModKind::SatMod: through_hsl(w, [v](Hsl& c) { c.s = clamp_value(c.s * v, 0, 1); }); return;
        case ColorModKind::SatOff: through_hsl(w, [v](Hsl& c) { c.s = clamp_value(c.s + v, 0, 1); }); return;
        case ColorModKind::HueMod: through_hsl(w, [v](Hsl& c) { c.h = wrap(c.h * v, 360); }); return;
        case ColorModKind::HueOff: through_hsl(w, [v](Hsl& c) { c.h = wrap(c.h + v, 360); }); return;
        case ColorModKind::Gray: through_hsl(w, [](Hsl& c) { c.h = 0; c.s = 0; }); return;
        case ColorModKind::Comp: through_hsl(w, [](Hsl& c) { c.h = wrap(c.h + 180, 360); }); return;
    }
}

std::uint8_t to_byte(double v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_to_i64(v), 0, 255));
}

}  // namespace

std::optional<SrgbTriple> preset_color(std::string_view name) {
    if (auto found = find_named(long_preset_colors, name)) return found;
    // Short forms: dk, lt and med stand for dark, light and medium. The expansion can only meet a
    // listed name when that name begins with the long prefix, so no other name is accepted.
    static constexpr std::pair<std::string_view, std::string_view> short_prefixes[] = {
        {"dk", "dark"}, {"lt", "light"}, {"med", "medium"}};
    for (const auto& [short_prefix, long_prefix] : short_prefixes) {
        if (!name.starts_with(short_prefix)) continue;
        std::string expanded(long_prefix);
        expanded.append(name.substr(short_prefix.size()));
        if (auto found = find_named(long_preset_colors, expanded)) return found;
    }
    return std::nullopt;
}

std::optional<SrgbTriple> system_color(std::string_view name) { return find_named(system_colors, name); }

RgbF hsl_to_rgb(double hue_deg, double saturation, double lightness) {
    const double h = wrap(hue_deg, 360) / 360;
    const double s = clamp_value(saturation, 0, 1);
    const double l = clamp_value(lightness, 0, 1);
    if (std::fabs(s) < achromatic_epsilon) return {l * 255, l * 255, l * 255};
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return {hue_channel(p, q, h + 1.0 / 3) * 255, hue_channel(p, q, h) * 255,
            hue_channel(p, q, h - 1.0 / 3) * 255};
}

Rgba resolve_color(const ColorSpec& color, const Theme& theme) {
    const SrgbTriple base = std::visit(BaseVisitor{theme}, color.base);
    if (color.mods.empty()) return {base.r, base.g, base.b, 255};
    Working w{{double(base.r), double(base.g), double(base.b)}, 255};
    for (const ColorMod& mod : color.mods) apply_mod(w, mod);
    return {to_byte(w.rgb.r), to_byte(w.rgb.g), to_byte(w.rgb.b), to_byte(w.a)};
}

}  // namespace ondrel::render
