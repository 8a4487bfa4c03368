// The box of raw shape XML set from the model.
#include <gtest/gtest.h>

#include "slides/preservation/raw_position.hpp"

namespace ondrel::slides {
namespace {

TEST(RawShapePosition, FirstTransformFollowsTheModel) {
    const Position box{5, -6, 70, 80, 0, false, false, std::nullopt};
    const std::pair<std::string, std::string> cases[] = {
        // Already there: the text is not touched, spacing and "+" included.
        {R"(<p:sp><a:xfrm><a:off x=" 5" y="-6"/><a:ext cx="+70" cy="80"/></a:xfrm></p:sp>)",
         R"(<p:sp><a:xfrm><a:off x=" 5" y="-6"/><a:ext cx="+70" cy="80"/></a:xfrm></p:sp>)"},
        // Moved: the offset and extent change, rotation and flips stay; the second xfrm is not the shape's.
        {R"(<p:sp><a:xfrm rot="600" flipH="1"><a:off x="0" y="0"/><a:ext cx="1" cy="80"/></a:xfrm><a:xfrm><a:off x="0" y="0"/></a:xfrm></p:sp>)",
         R"(<p:sp><a:xfrm rot="600" flipH="1"><a:off x="5" y="-6"/><a:ext cx="70" cy="80"/></a:xfrm><a:xfrm><a:off x="0" y="0"/></a:xfrm></p:sp>)"},
        {R"(<p:graphicFrame><p:xfrm><a:off x='1' y='2'/><a:ext cx='x' cy='80'/></p:xfrm></p:graphicFrame>)",
         R"(<p:graphicFrame><p:xfrm><a:off x='5' y='-6'/><a:ext cx='70' cy='80'/></p:xfrm></p:graphicFrame>)"},
        {R"(<p:sp><p:spPr/></p:sp>)", R"(<p:sp><p:spPr/></p:sp>)"},
        {R"(<p:sp><a:xfrm/><a:off x="1" y="2"/></p:sp>)", R"(<p:sp><a:xfrm/><a:off x="1" y="2"/></p:sp>)"},
        {R"(<p:sp><a:xfrm><a:off x="1" y="2"/></p:sp>)", R"(<p:sp><a:xfrm><a:off x="1" y="2"/></p:sp>)"},
    };
    for (const auto& [xml, expected] : cases) EXPECT_EQ(apply_raw_shape_position(xml, box), expected) << xml;
}

}  // namespace
}  // namespace ondrel::slides
