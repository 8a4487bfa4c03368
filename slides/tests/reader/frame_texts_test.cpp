// The frames a part keeps as raw text (OLE objects, diagrams), found by name: each listed once,
// only the element that holds the name, and in time linear in the part even when crafted.
#include <gtest/gtest.h>

#include <chrono>

#include "slides/reader/raw_fragments.hpp"

namespace ondrel::slides {
namespace {

TEST(FrameTexts, EnclosingElementsOfAName) {
    const std::string chart = R"(<p:graphicFrame><c:chart r:id="rId2"/></p:graphicFrame>)";
    const std::string ole = R"(<p:graphicFrame><p:oleObj r:id="a"/><p:oleObj r:id="b"/></p:graphicFrame>)";
    const std::string text = "<root>" + chart + "<x:oleObj/>" + ole + R"(<a:t>oleObj</a:t><!-- <oleObj/> --><p x="oleObj"/></root>)";
    EXPECT_EQ(collect_enclosing_elements(text, "oleObj", {"AlternateContent", "graphicFrame"}), (std::vector<std::string>{ole}))
        << "the stray name after the chart frame does not take that frame";
    EXPECT_TRUE(collect_enclosing_elements(text, "relIds", {"graphicFrame"}).empty());
}

TEST(FrameTexts, CraftedPartsStayLinear) {
    std::string many_in_one = "<p:graphicFrame>";
    for (int i = 0; i < 200000; ++i) many_in_one += "<p:oleObj/>";
    many_in_one += "</p:graphicFrame>";
    std::string many_frames;
    for (int i = 0; i < 50000; ++i) many_frames += "<p:graphicFrame><p:oleObj/></p:graphicFrame>";
    std::string no_frame;
    for (int i = 0; i < 200000; ++i) no_frame += "<p:oleObj/>";

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(collect_enclosing_elements(many_in_one, "oleObj", {"AlternateContent", "graphicFrame"}).size(), 1u);
    EXPECT_EQ(collect_enclosing_elements(many_frames, "oleObj", {"AlternateContent", "graphicFrame"}).size(), 50000u);
    EXPECT_TRUE(collect_enclosing_elements(no_frame, "oleObj", {"AlternateContent", "graphicFrame"}).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace ondrel::slides
