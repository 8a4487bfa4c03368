// The origin records of the shapes of a slide part: kind, kept attributes, place in the container,
// enclosing group, decorative flag and extension list.
#include <gtest/gtest.h>

#include "slides/reader/origin_scan.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view kOriginSlide =
    R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p"><p:cSld><p:spTree>)"
    R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Título 1" descr='diz "oi"' title="a&amp;b"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr></p:sp>)"
    R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="3" name="Grupo"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)"
    R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="Foto"><a:extLst><a:ext uri="{D}"><adec:decorative xmlns:adec="urn:d" val="1"/></a:ext></a:extLst></p:cNvPr><p:cNvPicPr/><p:nvPr/></p:nvPicPr></p:pic>)"
    R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="5" name="Linha"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr></p:cxnSp>)"
    R"(</p:grpSp>)"
    R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="Tabela"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr></p:graphicFrame>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Repetido"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr></p:sp>)"
    R"(</p:spTree></p:cSld></p:sld>)";

TEST(OriginScan, ShapesKeepKindPlaceGroupAndAttributes) {
    const auto origins = scan_origin_shapes(kOriginSlide);
    struct Expected {
        std::uint32_t id;
        OriginShape origin;
    };
    const std::string ext = R"(<a:extLst><a:ext uri="{D}"><adec:decorative xmlns:adec="urn:d" val="1"/></a:ext></a:extLst>)";
    const std::vector<Expected> expected = {
        {1, {"spTree", R"( name="")", std::nullopt, std::nullopt, false, std::nullopt}},
        // The later shape with id 2 replaces the first.
        {2, {"sp", R"( name="Repetido")", 3, std::nullopt, false, std::nullopt}},
        {3, {"grpSp", R"( name="Grupo")", 1, std::nullopt, false, std::nullopt}},
        {4, {"pic", R"( name="Foto")", 0, 3, true, ext}},
        {5, {"cxnSp", R"( name="Linha")", 1, 3, false, std::nullopt}},
        {6, {"graphicFrame", R"( name="Tabela")", 2, std::nullopt, false, std::nullopt}},
    };
    ASSERT_EQ(origins.size(), expected.size());
    for (const Expected& e : expected) {
        ASSERT_TRUE(origins.contains(e.id)) << e.id;
        EXPECT_EQ(origins.at(e.id), e.origin) << e.id;
    }
}

TEST(OriginScan, AttributesKeepTheirWrittenFormAndQuotes) {
    const auto origins = scan_origin_shapes(std::string(kOriginSlide).substr(0, std::string_view(kOriginSlide).find("<p:grpSp>")));
    ASSERT_TRUE(origins.contains(2));
    EXPECT_EQ(origins.at(2).attrs, R"( name="Título 1" descr='diz "oi"' title="a&amp;b")");
    EXPECT_EQ(origins.at(2).z, 0u);
}

TEST(OriginScan, PartThatIsNotUtf8GivesNothing) {
    EXPECT_TRUE(scan_origin_shapes("<p:sld><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"\xff\"/>").empty());
}

}  // namespace
}  // namespace ondrel::slides
