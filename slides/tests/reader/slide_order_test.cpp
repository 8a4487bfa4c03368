// Slide order of a package: the listed order of sldIdLst wins, unusable entries are skipped, and
// the numeric order of slideN.xml is the fallback when the list yields nothing.
#include <gtest/gtest.h>

#include "slides/reader/slide_order.hpp"
#include "slides/tests/reader/package_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::PackageEntries;
using test::package_of;
using test::rels_of;
using Order = std::vector<std::pair<std::uint32_t, std::string>>;

std::string presentation_listing(const std::vector<std::string>& rids) {
    std::string xml = R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r"><p:sldIdLst>)";
    std::uint32_t id = 256;
    for (const auto& rid : rids) xml += R"(<p:sldId id=")" + std::to_string(id++) + R"(" r:id=")" + rid + R"("/>)";
    return xml + "</p:sldIdLst></p:presentation>";
}

TEST(SlideOrder, ListedOrderAndFallbacks) {
    const std::string slide = "<p:sld/>";
    struct Case {
        std::string name;
        PackageEntries entries;
        Order expected;
    };
    const Case cases[] = {
        {"listed order wins over numbers",
         {{"ppt/presentation.xml", presentation_listing({"rId3", "rId2"})},
          {"ppt/_rels/presentation.xml.rels", rels_of({{"rId2", "slide|slides/slide1.xml"}, {"rId3", "slide|slides/slide2.xml"}})},
          {"ppt/slides/slide1.xml", slide},
          {"ppt/slides/slide2.xml", slide}},
         {{2, "ppt/slides/slide2.xml"}, {1, "ppt/slides/slide1.xml"}}},
        {"no presentation part: numeric order",
         {{"ppt/slides/slide10.xml", slide}, {"ppt/slides/slide2.xml", slide}, {"ppt/slides/slide1.xml", slide}},
         {{1, "ppt/slides/slide1.xml"}, {2, "ppt/slides/slide2.xml"}, {10, "ppt/slides/slide10.xml"}}},
        {"fallback keeps archive order on equal numbers and leaves other names out",
         {{"ppt/slides/slide01.xml", slide},
          {"ppt/slides/Slide3.xml", slide},
          {"ppt/slides/slide3.xml.bak", slide},
          {"ppt/slides/slide1.xml", slide},
          {"ppt/slides/slide99999999999.xml", slide}},
         {{1, "ppt/slides/slide01.xml"}, {1, "ppt/slides/slide1.xml"}}},
        {"relationships part missing",
         {{"ppt/presentation.xml", presentation_listing({"rId1"})}, {"ppt/slides/slide4.xml", slide}},
         {{4, "ppt/slides/slide4.xml"}}},
        {"malformed relationships",
         {{"ppt/presentation.xml", presentation_listing({"rId1"})},
          {"ppt/_rels/presentation.xml.rels", "<Relationships><Relationship"},
          {"ppt/slides/slide2.xml", slide}},
         {{2, "ppt/slides/slide2.xml"}}},
        {"only listed slide missing: fallback finds the others",
         {{"ppt/presentation.xml", presentation_listing({"rId1"})},
          {"ppt/_rels/presentation.xml.rels", rels_of({{"rId1", "slide|slides/slide9.xml"}})},
          {"ppt/slides/slide5.xml", slide}},
         {{5, "ppt/slides/slide5.xml"}}},
        {"listed part under another name takes its place in the list",
         {{"ppt/presentation.xml", presentation_listing({"rId1", "rId2"})},
          {"ppt/_rels/presentation.xml.rels", rels_of({{"rId1", "slide|slides/slide7.xml"}, {"rId2", "slide|slides/intro.xml"}})},
          {"ppt/slides/intro.xml", slide},
          {"ppt/slides/slide7.xml", slide}},
         {{7, "ppt/slides/slide7.xml"}, {2, "ppt/slides/intro.xml"}}},
        {"other relationship types are skipped",
         {{"ppt/presentation.xml", presentation_listing({"rId1", "rId2", "rId9"})},
          {"ppt/_rels/presentation.xml.rels",
           rels_of({{"rId1", "slideLayout|slideLayouts/slideLayout1.xml"}, {"rId2", "slide|slides/slide2.xml"}})},
          {"ppt/slideLayouts/slideLayout1.xml", slide},
          {"ppt/slides/slide1.xml", slide},
          {"ppt/slides/slide2.xml", slide}},
         {{2, "ppt/slides/slide2.xml"}}},
        {"an id listed twice gives the slide twice",
         {{"ppt/presentation.xml", presentation_listing({"rId1", "rId1"})},
          {"ppt/_rels/presentation.xml.rels", rels_of({{"rId1", "slide|/ppt/slides/slide1.xml"}})},
          {"ppt/slides/slide1.xml", slide}},
         {{1, "ppt/slides/slide1.xml"}, {1, "ppt/slides/slide1.xml"}}},
        {"malformed presentation keeps the ids read before the error",
         {{"ppt/presentation.xml", R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r"><p:sldIdLst><p:sldId id="256" r:id="rId2"/><p:sldId)"},
          {"ppt/_rels/presentation.xml.rels", rels_of({{"rId1", "slide|slides/slide1.xml"}, {"rId2", "slide|slides/slide2.xml"}})},
          {"ppt/slides/slide1.xml", slide},
          {"ppt/slides/slide2.xml", slide}},
         {{2, "ppt/slides/slide2.xml"}}},
        {"no slides at all", {{"ppt/presentation.xml", presentation_listing({})}}, {}},
    };
    for (const auto& c : cases) {
        const SlideOrder order = read_slide_order(package_of(c.entries));
        EXPECT_EQ(order.slides, c.expected) << c.name;
        for (std::size_t i = 0; i < order.slides.size(); ++i) {
            const auto found = order.positions.find(order.slides[i].second);
            ASSERT_NE(found, order.positions.end()) << c.name;
            EXPECT_LE(found->second, i) << c.name << ": a part's position is its first place";
            EXPECT_EQ(order.slides[found->second].second, order.slides[i].second) << c.name;
        }
    }
}

}  // namespace
}  // namespace ondrel::slides
