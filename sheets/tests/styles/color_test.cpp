#include "sheets/styles/color.hpp"
#include "sheets/styles/theme_color.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::styles {
namespace {

using testing::kOfficeColors;
using testing::kOfficeScheme;
using testing::theme_xml;

TEST(NormalizeRgb, UpperCasesAndDropsAlphaOfEightCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ff0000", "FF0000"}, {"FFFF0000", "FF0000"}, {"80ff0000", "FF0000"}, {"#ff0000", "#FF0000"},
        {" ff0000", " FF0000"}, {"abc", "ABC"}, {"", ""}, {"ffééaabb", "ÉÉAABB"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_rgb(c.in), c.out) << c.in;
}

TEST(ParseHexRgb, SixDigitsAfterAnyLeadingHashes) {
    EXPECT_EQ(parse_hex_rgb("##1a2B3c"), (Rgb{0x1A, 0x2B, 0x3C}));
    EXPECT_EQ(parse_hex_rgb("FFFFFFFF"), std::nullopt);
    EXPECT_EQ(parse_hex_rgb("WINDOWTEXT"), std::nullopt);
    EXPECT_EQ(parse_hex_rgb("12345G"), std::nullopt);
}

TEST(ThemeColors, SchemeColoursInDocumentOrder) {
    EXPECT_EQ(parse_theme_colors(theme_xml(kOfficeScheme)), kOfficeColors);

    // A system colour without lastClr contributes its name; a scheme given as scrgbClr
    // contributes nothing, so the colours after it move forward.
    const std::string odd =
        "<a:dk1><a:sysClr val=\"windowText\"/></a:dk1>"
        "<a:lt1><a:srgbClr val=\"#ffffff\"/></a:lt1>"
        "<a:dk2><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:dk2>"
        "<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>";
    EXPECT_EQ(parse_theme_colors(theme_xml(odd)),
              (std::vector<std::string>{"WINDOWTEXT", "FFFFFF", "E7E6E6", "4472C4"}));

    // Nothing outside the scheme, nothing after its end; a fault keeps what came before it.
    EXPECT_TRUE(parse_theme_colors("<a:srgbClr val=\"123456\"/>").empty());
    EXPECT_EQ(parse_theme_colors("<clrScheme><dk1><srgbClr val=\"010203\"/></dk1></clrScheme>"
                                 "<dk1><srgbClr val=\"040506\"/></dk1>"),
              std::vector<std::string>{"010203"});
    EXPECT_EQ(parse_theme_colors("<clrScheme><dk1><srgbClr val=\"010203\"/></dk1><lt1><srgbClr val=\"04"),
              std::vector<std::string>{"010203"});
}

TEST(ResolveStyleColor, ThemeIndexesTintsAndPalette) {
    const auto& t = kOfficeColors;
    const struct {
        const char* what;
        std::optional<std::uint32_t> theme;
        std::optional<double> tint;
        std::optional<std::uint32_t> indexed;
        std::vector<std::string> colors;
        std::optional<std::string> want;
    } cases[] = {
        {"theme 0 is lt1", 0u, {}, {}, t, "FFFFFF"},
        {"theme 1 is dk1", 1u, {}, {}, t, "000000"},
        {"theme 2 is lt2", 2u, {}, {}, t, "E7E6E6"},
        {"theme 3 is dk2", 3u, {}, {}, t, "44546A"},
        {"theme 4 is accent1", 4u, {}, {}, t, "4472C4"},
        {"theme 11 is folHlink", 11u, {}, {}, t, "954F72"},
        {"theme 12 is nothing", 12u, {}, 8u, t, std::nullopt},
        {"tint 0.5 on black", 1u, 0.5, {}, t, "808080"},
        {"tint -0.5 on white", 0u, -0.5, {}, t, "808080"},
        {"tint -0.25 on white", 0u, -0.25, {}, t, "BFBFBF"},
        {"tint 0.8 on accent1", 4u, 0.7999816888943144, {}, t, "DAE3F3"},
        // 11.49 in the blue channel rounds down (a palette of integer HLS steps shows 843C0C).
        {"tint -0.5 on accent2", 5u, -0.499984740745262, {}, t, "843C0B"},
        {"nan tint changes nothing", 4u, std::nan(""), {}, t, "4472C4"},
        {"no theme colours", 1u, {}, {}, {}, std::nullopt},
        {"empty slot text", 1u, {}, {}, {"", "FFFFFF"}, std::nullopt},
        {"unparsable slot is black", 1u, {}, {}, {"WINDOWTEXT"}, "000000"},
        {"theme wins over indexed even when it gives nothing", 1u, {}, 2u, {}, std::nullopt},
        {"indexed 8", {}, {}, 8u, t, "000000"},
        {"indexed 2", {}, {}, 2u, t, "FF0000"},
        {"indexed 63", {}, {}, 63u, t, "333333"},
        {"indexed 64 (system foreground)", {}, {}, 64u, t, std::nullopt},
        {"indexed 65 (system background)", {}, {}, 65u, t, std::nullopt},
        {"tint alone", {}, 0.5, {}, t, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_style_color(c.theme, c.tint, c.indexed, c.colors), c.want) << c.what;
    }
}

TEST(ThemeColorShift, SchemeWithoutDk2MovesLaterSlotsForward) {
    // dk2 given as scrgbClr: the list holds dk1, lt1, lt2, accent1 ... folHlink (eleven colours).
    std::vector<std::string> eleven = kOfficeColors;
    eleven.erase(eleven.begin() + 2);
    EXPECT_EQ(resolve_style_color(3u, {}, {}, eleven), "E7E6E6");  // position 2: lt2's colour
    EXPECT_EQ(resolve_style_color(2u, {}, {}, eleven), "4472C4");  // position 3: accent1's colour
    EXPECT_EQ(resolve_style_color(11u, {}, {}, eleven), std::nullopt);
}

TEST(ResolveColor, ModifiersWorkOnUnroundedValues) {
    Theme theme;
    theme.slots[0] = Rgb{101, 101, 101};
    theme.slots[1] = Rgb{255, 255, 255};
    const ColorMod half_then_double[] = {{ColorMod::Kind::lum_mod, 0.5}, {ColorMod::Kind::lum_mod, 2.0}};
    EXPECT_EQ(resolve_color(SchemeSlot::dk1, half_then_double, theme), (Rgb{101, 101, 101}));
    const ColorMod three_quarters[] = {{ColorMod::Kind::lum_mod, 0.75}};
    EXPECT_EQ(resolve_color(SchemeSlot::lt1, three_quarters, theme), (Rgb{191, 191, 191}));
    const ColorMod off[] = {{ColorMod::Kind::lum_off, 2.0}};  // clamped to white
    EXPECT_EQ(resolve_color(SchemeSlot::dk1, off, theme), (Rgb{255, 255, 255}));
    EXPECT_EQ(rgb_hex(Rgb{0x0A, 0xB0, 0xFF}), "0AB0FF");
}

}  // namespace
}  // namespace ondrel::sheets::styles
