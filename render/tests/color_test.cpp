#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/effects/color.hpp"

namespace ondrel::render {
namespace {

ColorSpec srgb_spec(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::vector<ColorMod> mods = {}) {
    return {color_base::Srgb{r, g, b}, std::move(mods)};
}

Theme sample_theme() {
    Theme t;
    t.dk1 = {1, 1, 1};
    t.lt1 = {2, 2, 2};
    t.dk2 = {3, 3, 3};
    t.lt2 = {4, 4, 4};
    t.accent1 = {5, 5, 5};
    t.accent2 = {6, 6, 6};
    t.hlink = {11, 11, 11};
    t.fol_hlink = {12, 12, 12};
    return t;
}

using M = ColorModKind;

// Expected bytes worked out by hand from the modifier rules (unrounded working values, one
// rounding at the end, halves away from zero).
TEST(ColorResolution, ModifiersOnSrgb) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        ColorSpec color;
        Rgba expected;
    };
    const Case cases[] = {
        {"no modifier", srgb_spec(10, 20, 30), {10, 20, 30, 255}},
        {"alpha half rounds 127.5 up", srgb_spec(0, 0, 0, {{M::Alpha, 0.5}}), {0, 0, 0, 128}},
        {"alphaMod above one stays opaque", srgb_spec(0, 0, 0, {{M::AlphaMod, 2}}), {0, 0, 0, 255}},
        {"alphaOff lowers", srgb_spec(0, 0, 0, {{M::AlphaOff, -0.5}}), {0, 0, 0, 128}},
        {"alpha then alphaMod", srgb_spec(0, 0, 0, {{M::Alpha, 0.5}, {M::AlphaMod, 0.5}}), {0, 0, 0, 64}},
        {"lumMod on white", srgb_spec(255, 255, 255, {{M::LumMod, 0.75}}), {191, 191, 191, 255}},
        {"lumOff on black", srgb_spec(0, 0, 0, {{M::LumOff, 0.5}}), {128, 128, 128, 255}},
        {"lumMod and lumOff", srgb_spec(255, 255, 255, {{M::LumMod, 0.5}, {M::LumOff, 0.25}}), {191, 191, 191, 255}},
        {"tint on black", srgb_spec(0, 0, 0, {{M::Tint, 0.4}}), {153, 153, 153, 255}},
        {"tint beyond one clamps", srgb_spec(0, 0, 0, {{M::Tint, 1.5}}), {0, 0, 0, 255}},
        {"shade on red", srgb_spec(255, 0, 0, {{M::Shade, 0.5}}), {128, 0, 0, 255}},
        {"inv", srgb_spec(10, 20, 30, {{M::Inv, 0}}), {245, 235, 225, 255}},
        {"gray is HSL lightness", srgb_spec(255, 0, 0, {{M::Gray, 0}}), {128, 128, 128, 255}},
        {"comp of red", srgb_spec(255, 0, 0, {{M::Comp, 0}}), {0, 255, 255, 255}},
        {"comp of grey", srgb_spec(100, 100, 100, {{M::Comp, 0}}), {100, 100, 100, 255}},
        {"hueOff wraps below zero", srgb_spec(255, 0, 0, {{M::HueOff, -30}}), {255, 0, 128, 255}},
        {"hueMod halves blue into green", srgb_spec(0, 0, 255, {{M::HueMod, 0.5}}), {0, 255, 0, 255}},
        {"satMod zero leaves lightness", srgb_spec(200, 100, 50, {{M::SatMod, 0}}), {125, 125, 125, 255}},
        {"satOff minus one", srgb_spec(200, 100, 50, {{M::SatOff, -1}}), {125, 125, 125, 255}},
        {"no rounding between modifiers", srgb_spec(101, 101, 101, {{M::LumMod, 0.5}, {M::LumMod, 2}}),
         {101, 101, 101, 255}},
        {"colour modifiers keep alpha", srgb_spec(0, 0, 0, {{M::Alpha, 0.2}, {M::Tint, 0.4}}), {153, 153, 153, 51}},
        {"NaN alpha ends as 0", srgb_spec(9, 9, 9, {{M::Alpha, nan}}), {9, 9, 9, 0}},
        {"NaN shade ends as 0", srgb_spec(9, 9, 9, {{M::Shade, nan}}), {0, 0, 0, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_color(c.color, Theme{}), c.expected) << c.what;
}

TEST(ColorResolution, HslToRgbIsUnrounded) {
    const RgbF c = hsl_to_rgb(330, 1, 0.5);
    EXPECT_DOUBLE_EQ(c.r, 255);
    EXPECT_DOUBLE_EQ(c.g, 0);
    EXPECT_DOUBLE_EQ(c.b, 127.5);
    const RgbF grey = hsl_to_rgb(-720, 0, 0.5);  // saturation 0: lightness on every channel
    EXPECT_DOUBLE_EQ(grey.r, 127.5);
    EXPECT_DOUBLE_EQ(grey.b, 127.5);
}

TEST(ColorResolution, SchemeSlotsGoThroughTheMapOnce) {
    Theme theme = sample_theme();
    auto scheme = [&](SchemeSlot s) { return resolve_color({color_base::Scheme{s}, {}}, theme); };
    theme.clr_map.tx1 = SchemeSlot::Dk1;
    EXPECT_EQ(scheme(SchemeSlot::Tx1), (Rgba{1, 1, 1, 255}));
    theme.clr_map.tx1 = SchemeSlot::Bg1;  // the map's answer bg1 selects lt1, with no second lookup
    theme.clr_map.bg1 = SchemeSlot::Dk2;
    EXPECT_EQ(scheme(SchemeSlot::Tx1), (Rgba{2, 2, 2, 255}));
    theme.clr_map.accent1 = SchemeSlot::Accent2;
    EXPECT_EQ(scheme(SchemeSlot::Accent1), (Rgba{6, 6, 6, 255}));
    EXPECT_EQ(scheme(SchemeSlot::Dk1), (Rgba{1, 1, 1, 255}));  // dk1 ignores the map
    EXPECT_EQ(scheme(SchemeSlot::FolHlink), (Rgba{12, 12, 12, 255}));
}

TEST(ColorResolution, PresetAndSystemNames) {
    struct Case {
        ColorBase base;
        Rgba expected;
    };
    const Case cases[] = {
        {color_base::Preset{"dkRed"}, {139, 0, 0, 255}},
        {color_base::Preset{"darkRed"}, {139, 0, 0, 255}},
        {color_base::Preset{"gray"}, {128, 128, 128, 255}},
        {color_base::Preset{"grey"}, {128, 128, 128, 255}},
        {color_base::Preset{"ltSlateGrey"}, {0x77, 0x88, 0x99, 255}},
        {color_base::Preset{"medAquamarine"}, {0x66, 0xCD, 0xAA, 255}},
        {color_base::Preset{"aliceBlue"}, {0xF0, 0xF8, 0xFF, 255}},
        {color_base::Preset{"DarkRed"}, {128, 128, 128, 255}},
        {color_base::Preset{"darkRed "}, {128, 128, 128, 255}},
        {color_base::Preset{"ltRed"}, {128, 128, 128, 255}},
        {color_base::Preset{"medium"}, {128, 128, 128, 255}},
        {color_base::System{"window", std::nullopt}, {255, 255, 255, 255}},
        {color_base::System{"window", SrgbTriple{1, 2, 3}}, {1, 2, 3, 255}},
        {color_base::System{"windowFrame", std::nullopt}, {128, 128, 128, 255}},
        {color_base::System{"3dDkShadow", std::nullopt}, {0x69, 0x69, 0x69, 255}},
        {color_base::System{"highlight", std::nullopt}, {0x00, 0x78, 0xD7, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_color({c.base, {}}, Theme{}), c.expected);
    // An unknown name is grey before its modifiers, which still apply.
    EXPECT_EQ(resolve_color({color_base::Preset{"nosuch"}, {{M::Shade, 0.5}}}, Theme{}), (Rgba{64, 64, 64, 255}));
}

// The standard's ST_PresetColorVal listing: the long names with their sRGB values; every name with
// a dark, light or medium prefix also comes in its dk, lt or med form with the same value.
TEST(ColorResolution, PresetTableMatchesTheStandardListing) {
    const std::pair<const char*, std::uint32_t> listing[] = {
        {"aliceBlue", 0xF0F8FF}, {"antiqueWhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
        {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
        {"blanchedAlmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueViolet", 0x8A2BE2}, {"brown", 0xA52A2A},
        {"burlyWood", 0xDEB887}, {"cadetBlue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
        {"coral", 0xFF7F50}, {"cornflowerBlue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
        {"cyan", 0x00FFFF}, {"darkBlue", 0x00008B}, {"darkCyan", 0x008B8B}, {"darkGoldenrod", 0xB8860B},
        {"darkGray", 0xA9A9A9}, {"darkGrey", 0xA9A9A9}, {"darkGreen", 0x006400}, {"darkKhaki", 0xBDB76B},
        {"darkMagenta", 0x8B008B}, {"darkOliveGreen", 0x556B2F}, {"darkOrange", 0xFF8C00},
        {"darkOrchid", 0x9932CC}, {"darkRed", 0x8B0000}, {"darkSalmon", 0xE9967A}, {"darkSeaGreen", 0x8FBC8F},
        {"darkSlateBlue", 0x483D8B}, {"darkSlateGray", 0x2F4F4F}, {"darkSlateGrey", 0x2F4F4F},
        {"darkTurquoise", 0x00CED1}, {"darkViolet", 0x9400D3}, {"deepPink", 0xFF1493},
        {"deepSkyBlue", 0x00BFFF}, {"dimGray", 0x696969}, {"dimGrey", 0x696969}, {"dodgerBlue", 0x1E90FF},
        {"firebrick", 0xB22222}, {"floralWhite", 0xFFFAF0}, {"forestGreen", 0x228B22}, {"fuchsia", 0xFF00FF},
        {"gainsboro", 0xDCDCDC}, {"ghostWhite", 0xF8F8FF}, {"gold", 0xFFD700}, {"goldenrod", 0xDAA520},
        {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000}, {"greenYellow", 0xADFF2F},
        {"honeydew", 0xF0FFF0}, {"hotPink", 0xFF69B4}, {"indianRed", 0xCD5C5C}, {"indigo", 0x4B0082},
        {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA}, {"lavenderBlush", 0xFFF0F5},
        {"lawnGreen", 0x7CFC00}, {"lemonChiffon", 0xFFFACD}, {"lightBlue", 0xADD8E6}, {"lightCoral", 0xF08080},
        {"lightCyan", 0xE0FFFF}, {"lightGoldenrodYellow", 0xFAFAD2}, {"lightGray", 0xD3D3D3},
        {"lightGrey", 0xD3D3D3}, {"lightGreen", 0x90EE90}, {"lightPink", 0xFFB6C1}, {"lightSalmon", 0xFFA07A},
        {"lightSeaGreen", 0x20B2AA}, {"lightSkyBlue", 0x87CEFA}, {"lightSlateGray", 0x778899},
        {"lightSlateGrey", 0x778899}, {"lightSteelBlue", 0xB0C4DE}, {"lightYellow", 0xFFFFE0},
        {"lime", 0x00FF00}, {"limeGreen", 0x32CD32}, {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF},
        {"maroon", 0x800000}, {"mediumAquamarine", 0x66CDAA}, {"mediumBlue", 0x0000CD},
        {"mediumOrchid", 0xBA55D3}, {"mediumPurple", 0x9370DB}, {"mediumSeaGreen", 0x3CB371},
        {"mediumSlateBlue", 0x7B68EE}, {"mediumSpringGreen", 0x00FA9A}, {"mediumTurquoise", 0x48D1CC},
        {"mediumVioletRed", 0xC71585}, {"midnightBlue", 0x191970}, {"mintCream", 0xF5FFFA},
        {"mistyRose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajoWhite", 0xFFDEAD}, {"navy", 0x000080},
        {"oldLace", 0xFDF5E6}, {"olive", 0x808000}, {"oliveDrab", 0x6B8E23}, {"orange", 0xFFA500},
        {"orangeRed", 0xFF4500}, {"orchid", 0xDA70D6}, {"paleGoldenrod", 0xEEE8AA}, {"paleGreen", 0x98FB98},
        {"paleTurquoise", 0xAFEEEE}, {"paleVioletRed", 0xDB7093}, {"papayaWhip", 0xFFEFD5},
        {"peachPuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
        {"powderBlue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000}, {"rosyBrown", 0xBC8F8F},
        {"royalBlue", 0x4169E1}, {"saddleBrown", 0x8B4513}, {"salmon", 0xFA8072}, {"sandyBrown", 0xF4A460},
        {"seaGreen", 0x2E8B57}, {"seaShell", 0xFFF5EE}, {"sienna", 0xA0522D}, {"silver", 0xC0C0C0},
        {"skyBlue", 0x87CEEB}, {"slateBlue", 0x6A5ACD}, {"slateGray", 0x708090}, {"slateGrey", 0x708090},
        {"snow", 0xFFFAFA}, {"springGreen", 0x00FF7F}, {"steelBlue", 0x4682B4}, {"tan", 0xD2B48C},
        {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0},
        {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whiteSmoke", 0xF5F5F5},
        {"yellow", 0xFFFF00}, {"yellowGreen", 0x9ACD32},
    };
    std::size_t names = 0;
    for (const auto& [name, rgb] : listing) {
        const SrgbTriple expected{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                  static_cast<std::uint8_t>(rgb)};
        EXPECT_EQ(preset_color(name), expected) << name;
        ++names;
        const std::string long_name = name;
        for (const auto& [prefix, short_prefix] :
             {std::pair{"dark", "dk"}, std::pair{"light", "lt"}, std::pair{"medium", "med"}}) {
            if (long_name.rfind(prefix, 0) != 0) continue;
            const std::string short_name = short_prefix + long_name.substr(std::string(prefix).size());
            EXPECT_EQ(preset_color(short_name), expected) << short_name;
            ++names;
        }
    }
    EXPECT_EQ(names, 190u);  // the listing's size, long and short forms together
    for (const char* grey_name : {"darkGray", "dimGray", "gray", "lightGray", "slateGray", "darkSlateGray",
                                  "lightSlateGray"}) {
        std::string grey = grey_name;
        grey.replace(grey.find("ray"), 3, "rey");
        EXPECT_EQ(preset_color(grey_name), preset_color(grey)) << grey;
    }
}

}  // namespace
}  // namespace ondrel::render
