// A shape's raw 3-D properties read by substring search, and what the slide draws from them:
// the contour as the line and the bevel's lighting overlay.
#include <gtest/gtest.h>

#include "render/effects/sp3d.hpp"
#include "render/slide/slide_renderer.hpp"
#include "render/tests/slide_fixtures.hpp"

namespace ondrel::render {
namespace {

TEST(Sp3d, ElementsAreFoundOnlyAsAPrefixedWholeName) {
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"<a:sp3d/>", true},
        {"<a:sp3d>", true},
        {"<a:sp3d\tx=\"1\">", true},
        {"<a:sp3d\xc2\xa0x=\"1\">", true},  // U+00A0 is white space too
        {"<a:sp3dx/><a:sp3d/>", true},
        {"<a:sp3dx/>", false},
        {"<sp3d/>", false},
        {"<p:sp3d/>", false},
        {"<a:sp3d", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(find_a_element(c.text, "sp3d").has_value(), c.found) << c.text;
    // A start tag without ">" runs to the end of the text.
    EXPECT_EQ(find_a_element("x<a:sp3d w=\"1\"", "sp3d"), (TagSpan{1, 14}));
    EXPECT_EQ(find_a_element("<a:sp3dx/><a:sp3d/>", "sp3d"), (TagSpan{10, 19}));
}

TEST(Sp3d, AttributesAndIntegers) {
    const Sp3dProps p = parse_sp3d(
        R"(<a:sp3d contourW="12700" extrusionH="76200" prstMaterial="plastic"><a:bevelT xw="5" w="+38100" h="-10"/></a:sp3d>)");
    EXPECT_EQ(p.contour_w, 12700);
    EXPECT_EQ(p.extrusion_h, 76200);
    EXPECT_EQ(p.prst_material, "plastic");
    ASSERT_TRUE(p.bevel_t.has_value());
    EXPECT_EQ(p.bevel_t->w, 38100);  // xw is skipped: an x stands before its w
    EXPECT_EQ(p.bevel_t->h, -10);
    EXPECT_FALSE(p.bevel_t->prst.has_value());
    EXPECT_FALSE(p.bevel_b.has_value());

    struct Case {
        const char* tag;
        std::optional<std::int64_t> contour_w;
        std::int64_t extrusion_h;
    };
    const Case cases[] = {
        {R"(<a:sp3d extrusionH="12a" contourW="">)", std::nullopt, 0},
        {R"(<a:sp3d contourW ="5" extrusionH='7'>)", std::nullopt, 0},
        {R"(<a:sp3d contourW="-" extrusionH="+-3">)", std::nullopt, 0},
        {R"(<a:sp3d contourW="99999999999999999999" extrusionH="-9223372036854775808">)", std::nullopt,
         std::numeric_limits<std::int64_t>::min()},
        {R"(<a:sp3d contourW="-100" extrusionH="0">)", -100, 0},
    };
    for (const Case& c : cases) {
        const Sp3dProps q = parse_sp3d(c.tag);
        EXPECT_EQ(q.contour_w, c.contour_w) << c.tag;
        EXPECT_EQ(q.extrusion_h, c.extrusion_h) << c.tag;
    }
}

TEST(Sp3d, NothingWithoutTheSp3dElement) {
    EXPECT_EQ(parse_sp3d(""), Sp3dProps{});
    EXPECT_EQ(parse_sp3d(R"(<a:scene3d/><a:bevelT w="1"/>)"), Sp3dProps{});
}

TEST(Sp3d, ColourElements) {
    const ColorSpec red{color_base::Srgb{255, 0, 0}, {}};
    const ColorSpec accent2{color_base::Scheme{SchemeSlot::Accent2}, {}};
    struct Case {
        const char* content;
        std::optional<ColorSpec> color;
    };
    const Case cases[] = {
        {R"(<a:contourClr><a:srgbClr val="FF0000"/></a:contourClr>)", red},
        {R"(<a:contourClr><a:srgbClr val="ff0000"/></a:contourClr>)", red},
        {R"(<a:contourClr><a:srgbClr val="F00"/></a:contourClr>)", std::nullopt},
        {R"(<a:contourClr><a:srgbClr val="FF00000"/></a:contourClr>)", std::nullopt},
        {R"(<a:contourClr><a:srgbClr val="GG0000"/><a:schemeClr val="accent2"/></a:contourClr>)", std::nullopt},
        {R"(<a:contourClr><a:schemeClr val="accent2"><a:lumMod val="50000"/></a:schemeClr></a:contourClr>)", accent2},
        {R"(<a:contourClr><a:schemeClr val="Accent2"/></a:contourClr>)", std::nullopt},
        {R"(<a:contourClr><a:prstClr val="red"/></a:contourClr>)", std::nullopt},
        {R"(<a:contourClr/>)", std::nullopt},
        {R"(<a:contourClr><a:srgbClr val="FF0000"/>)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_color_element(c.content, "contourClr"), c.color) << c.content;
    }
}

ShapeWithText sp3d_shape(const char* xml, Fill fill) {
    ShapeWithText shape = test::box_shape(0, 0, 100, 100);
    shape.base.style.fill = std::move(fill);
    shape.sp3d_xml = xml;
    return shape;
}

TEST(Sp3d, ContourAndOverlayOnTheSlide) {
    const auto fonts = test::carlito_fonts();
    const char* beveled =
        R"(<a:sp3d><a:bevelT w="1" h="1"/><a:contourClr><a:srgbClr val="0000FF"/></a:contourClr></a:sp3d>)";
    const auto items = render_slide(test::slide_of({sp3d_shape(beveled, test::solid_fill(255, 0, 0))}), fonts)
                           .pages.at(0)
                           .items;
    ASSERT_EQ(items.size(), 2u);
    const auto& shape = std::get<item::Rect>(items[0]);
    ASSERT_TRUE(shape.stroke.has_value());
    EXPECT_EQ(std::get<paint::Solid>(*shape.stroke).color, (Rgba{0, 0, 255, 255}));
    EXPECT_NEAR(shape.stroke_width, 4.0 / 3, 1e-12);
    const auto& overlay = std::get<item::Rect>(items[1]);
    EXPECT_FALSE(overlay.stroke.has_value());
    const auto& g = std::get<paint::Gradient>(overlay.fill);
    EXPECT_EQ(g.angle_deg, 45);
    EXPECT_FALSE(g.radial);
    ASSERT_EQ(g.stops.size(), 3u);
    EXPECT_EQ(g.stops[0].color, (Rgba{255, 255, 255, 89}));
    EXPECT_EQ(g.stops[1].position, 0.5);
    EXPECT_EQ(g.stops[2].color, (Rgba{0, 0, 0, 64}));

    // A contour gives a line to a transparent shape, which then shows and gets its overlay; a
    // negative width draws 0 wide.
    const char* contour_only =
        R"(<a:sp3d contourW="-100"><a:bevelT/><a:contourClr><a:srgbClr val="00FF00"/></a:contourClr></a:sp3d>)";
    const auto lined = render_slide(test::slide_of({sp3d_shape(contour_only, test::solid_fill(0, 0, 0, 0.0))}), fonts)
                           .pages.at(0)
                           .items;
    ASSERT_EQ(lined.size(), 2u);
    EXPECT_EQ(std::get<item::Rect>(lined[0]).stroke_width, 0);

    // Fully transparent fill and no line: no overlay even with a top bevel.
    const auto bare = render_slide(test::slide_of({sp3d_shape(R"(<a:sp3d><a:bevelT/></a:sp3d>)",
                                                              test::solid_fill(0, 0, 0, 0.0))}),
                                   fonts)
                          .pages.at(0)
                          .items;
    EXPECT_EQ(bare.size(), 1u);
    // Not XML at all: drawn as if there were no 3-D properties.
    const auto junk =
        render_slide(test::slide_of({sp3d_shape("<<<&&&", test::solid_fill(1, 2, 3))}), fonts).pages.at(0).items;
    ASSERT_EQ(junk.size(), 1u);
    EXPECT_FALSE(std::get<item::Rect>(junk[0]).stroke.has_value());
}

}  // namespace
}  // namespace ondrel::render
