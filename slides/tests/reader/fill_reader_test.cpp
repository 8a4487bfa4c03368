// The fill of a shape as read from its raw p:sp: one row per fill form a file may hold, the
// first complete fill winning, colours resolved through a small theme.
#include <gtest/gtest.h>

#include "slides/reader/fill_reader.hpp"

namespace ondrel::slides {
namespace {

std::string sp(const std::string& sppr) { return R"(<p:sp xmlns:a="urn:a" xmlns:p="urn:p"><p:spPr>)" + sppr + "</p:spPr></p:sp>"; }

ThemeColors theme() {
    ThemeColors colors;
    colors.scheme = {{"accent1", "4472C4"}, {"dk1", "000000"}};
    return colors;
}

TEST(FillReader, FillForms) {
    struct Case {
        const char* name;
        std::string sppr;
        std::optional<Fill> expected;
    };
    const auto gradient = [](std::vector<GradientStop> stops, std::optional<double> angle) {
        return Fill{Fill::Gradient{std::move(stops), angle, false, std::nullopt, std::nullopt}};
    };
    Fill::Blip stretched;
    stretched.image_id = "__rid:rId3";
    stretched.mode = BlipMode{BlipMode::Stretch{}};
    Fill::Blip tiled_first;
    tiled_first.mode = BlipMode{BlipMode::Tile{0, 0, 0.5, 1.0, RectAlignment::Tl}};
    const Case cases[] = {
        {"noFill wins over a later fill", "<a:noFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>", Fill{Fill::None{}}},
        {"empty solidFill, then a gradient", "<a:solidFill/><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill>",
         gradient({{0.0, "FF0000"}}, std::nullopt)},
        {"scheme colour darkened", "<a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr></a:solidFill>",
         Fill{Fill::Solid{"2F5597"}}},
        {"rgb kept as written", "<a:solidFill><a:srgbClr val=\"ff0000\"/></a:solidFill>", Fill{Fill::Solid{"ff0000"}}},
        {"stops without pos or colour dropped",
         "<a:gradFill><a:gsLst><a:gs><a:srgbClr val=\"000000\"/></a:gs><a:gs pos=\"100000\"/></a:gsLst></a:gradFill>", std::nullopt},
        {"negative angle", "<a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:schemeClr val=\"tx1\"/></a:gs></a:gsLst><a:lin ang=\"-5400000\"/></a:gradFill>",
         gradient({{1.0, "000000"}}, 270.0)},
        {"angle past a turn", "<a:gradFill><a:gsLst><a:gs pos=\"50000\"><a:srgbClr val=\"111111\"/></a:gs></a:gsLst><a:lin ang=\"27000000\"/></a:gradFill>",
         gradient({{0.5, "111111"}}, 90.0)},
        {"radial path", "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"111111\"/></a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path></a:gradFill>",
         Fill{Fill::Gradient{{{0.0, "111111"}}, std::nullopt, true, GradientPathShape::Circle, FillRectFrac{0.5, 0.5, 0.5, 0.5}}}},
        {"stretched picture", "<a:blipFill><a:blip r:embed=\"rId3\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>", Fill{stretched}},
        {"tile before stretch decides", "<a:blipFill><a:tile sx=\"50000\" algn=\"middle\"/><a:stretch><a:fillRect l=\"1\"/></a:stretch></a:blipFill>",
         Fill{tiled_first}},
        {"pattern without background", "<a:pattFill prst=\"dkHorz\"><a:fgClr><a:srgbClr val=\"000000\"/></a:fgClr></a:pattFill>", std::nullopt},
        {"pattern without preset", "<a:pattFill><a:fgClr><a:srgbClr val=\"000000\"/></a:fgClr><a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill>",
         Fill{Fill::Pattern{"", "000000", "FFFFFF"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(shape_fill_from_raw(sp(c.sppr), theme()), c.expected) << c.name;
}

TEST(FillReader, OnlyTheShapesOwnSpPr) {
    const std::string nested = R"(<p:sp xmlns:a="urn:a" xmlns:p="urn:p"><p:x><p:spPr><a:noFill/></p:spPr></p:x>)"
                               R"(<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></p:sp>)";
    EXPECT_EQ(shape_fill_from_raw(nested, theme()), std::nullopt);
    EXPECT_EQ(shape_fill_from_raw(sp("<a:ln><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"), theme()),
              std::nullopt)
        << "a line colour is not the shape's fill";
}

}  // namespace
}  // namespace ondrel::slides
