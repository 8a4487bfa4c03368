// The theme part split into colour slots, fonts and the text kept around them.
#include <gtest/gtest.h>

#include "docs/reader/theme_reader.hpp"

namespace ondrel::docs::reader {
namespace {

std::string slot(std::string_view name, std::string_view inner) {
    return "<a:" + std::string(name) + ">" + std::string(inner) + "</a:" + std::string(name) + ">";
}

std::string theme(std::string_view colors, std::string_view fonts) {
    return R"(<a:theme name="T"><a:themeElements><a:clrScheme name="Cores &amp; mais">)" + std::string(colors) +
           R"(</a:clrScheme><!--x--><a:fontScheme name="a>b">)" + std::string(fonts) +
           "</a:fontScheme></a:themeElements></a:theme>";
}

TEST(ThemeReader, ColourSlotsAndSurroundingText) {
    const std::string colors = slot("dk1", R"(<a:sysClr val="windowText" lastClr="000000"/>)") +
                               slot("lt1", R"( <a:srgbClr val="FFFFFF"/> )") +
                               slot("accent1", R"(<a:srgbClr val="4472C4"><a:lumMod val="75000"/></a:srgbClr>)") +
                               slot("accent2", R"(<a:srgbClr xval="1" val="ED7D31"/>)");
    const auto parts = parse_theme(theme(colors, ""));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->before_color_scheme, R"(<a:theme name="T"><a:themeElements>)");
    EXPECT_EQ(parts->color_scheme_name, "Cores & mais");
    EXPECT_EQ(parts->between_schemes, "<!--x-->");
    EXPECT_EQ(parts->font_scheme_name, "a>b");
    EXPECT_EQ(parts->after_font_scheme, "</a:themeElements></a:theme>");
    const std::vector<ThemeColorSlot> expected = {
        {"dk1", ThemeRawColor{R"(<a:sysClr val="windowText" lastClr="000000"/>)"}},
        {"lt1", ThemeSrgb{"FFFFFF"}},
        {"accent1", ThemeRawColor{R"(<a:srgbClr val="4472C4"><a:lumMod val="75000"/></a:srgbClr>)"}},
        {"accent2", ThemeSrgb{"ED7D31"}},
    };
    EXPECT_EQ(parts->colors, expected);
}

TEST(ThemeReader, MissingSchemes) {
    EXPECT_FALSE(parse_theme(R"(<a:clrScheme name="x"></a:clrScheme>)"));
    EXPECT_FALSE(parse_theme(R"(<a:fontScheme></a:fontScheme><a:clrScheme></a:clrScheme>)"));
    EXPECT_FALSE(parse_theme(R"(<a:clrScheme><a:fontScheme></a:fontScheme>)"));
}

TEST(ThemeReader, FontTypefaces) {
    const std::string fonts =
        R"(<a:majorFont><a:latin typeface="Calibri &amp; Co" panose="020F0302020204030204"/><a:ea typeface=""/></a:majorFont>)"
        R"(<a:minorFont><a:ea typeface="X"/></a:minorFont>)";
    const auto parts = parse_theme(theme("", fonts));
    ASSERT_TRUE(parts);
    EXPECT_EQ(theme_font_typeface(parts->major_font), "Calibri & Co");
    EXPECT_EQ(parts->major_font.after_latin, R"(<a:ea typeface=""/>)");
    EXPECT_EQ(theme_font_typeface(parts->minor_font), "");
    EXPECT_EQ(parts->minor_font.after_latin, R"(<a:ea typeface="X"/>)");
    EXPECT_EQ(theme_font_parts("<a:fontScheme><a:majorFont>", "majorFont"), ThemeFontParts{});
}

}  // namespace
}  // namespace ondrel::docs::reader
