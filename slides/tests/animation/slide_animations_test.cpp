// An opened slide's animations reach the model: the slide's effects and each text shape's
// animation, groups entered, by the shape's id in the file.
#include <gtest/gtest.h>

#include <string>

#include "slides/animation/shape_animations.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/reader/deck_fixture.hpp"

namespace ondrel::slides {
namespace {

std::string plain_text_sp(int id) {
    return R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="T"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5" cy="5"/></a:xfrm>)"
           R"(</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>)";
}

std::string anim_effect(int node, const std::string& head, int spid, int duration) {
    return R"(<p:par><p:cTn id=")" + std::to_string(node) + "\" " + head +
           R"( fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:animEffect transition="in" filter="fade">)"
           R"(<p:cBhvr><p:cTn id=")" + std::to_string(node + 1) + R"(" dur=")" + std::to_string(duration) +
           R"("/><p:tgtEl><p:spTgt spid=")" + std::to_string(spid) +
           R"("></p:spTgt></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>)";
}

const ShapeAnimation* animation_of(const std::vector<Shape>& shapes, std::uint32_t source_id) {
    for (const Shape& shape : shapes) {
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            if (const auto* found = animation_of(group->children, source_id)) return found;
        }
        const auto* text = std::get_if<Shape::Text>(&shape.value);
        if (text && text->source_id == source_id && text->animation) return &*text->animation;
    }
    return nullptr;
}

TEST(SlideAnimations, OpenedSlidesCarryTheirEffectsAndShapeAnimations) {
    const std::string tree = plain_text_sp(4) +
                             R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="5" name="G"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
                             R"(<p:grpSpPr/>)" + plain_text_sp(6) + "</p:grpSp>" + plain_text_sp(7);
    const std::string effects = anim_effect(5, R"(presetID="10" presetClass="entr" nodeType="clickEffect")", 4, 500) +
                                anim_effect(7, R"(presetID="22" presetClass="exit" nodeType="afterEffect")", 6, 900) +
                                anim_effect(9, R"(presetID="8" presetClass="emph" nodeType="withEffect")", 4, 2000);
    // The bare p:seq is how some producers write the main sequence.
    const std::string timing =
        R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>)"
        R"(<p:seq><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst><p:par><p:cTn id="3" fill="hold">)"
        R"(<p:stCondLst><p:cond delay="indefinite"/></p:stCondLst><p:childTnLst>)" + effects +
        "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
    test::PackageEntries entries = test::deck(1, 1, [](int) { return 1; });
    for (auto& [name, bytes] : entries) {
        if (name == "ppt/slides/slide1.xml") bytes = test::part_with_tree("sld", tree, "", timing);
    }
    auto read = read_pptx(test::package_bytes_of(entries));
    ASSERT_TRUE(read.has_value()) << read.error().message();
    ASSERT_EQ(read->first.slides.size(), 1u);
    const Slide& slide = read->first.slides[0];

    ASSERT_EQ(slide.effects.size(), 3u);
    EXPECT_EQ(slide.effects[0].spid, 4u);
    EXPECT_EQ(slide.effects[0].animation.kind, AnimationKind::Fade);
    EXPECT_EQ(slide.effects[0].ctn_id, 5u);
    EXPECT_EQ(slide.effects[1].spid, 6u);
    EXPECT_EQ(slide.effects[1].animation.category, AnimationCategory::Exit);
    EXPECT_EQ(slide.effects[1].animation.trigger, AnimationTrigger::AfterPrevious);
    EXPECT_EQ(slide.effects[1].animation.duration_ms, 900u);
    EXPECT_EQ(slide.effects[2].animation.order, 2u);
    EXPECT_TRUE(slide.timing_xml.has_value());

    // Shape 4 has two effects and keeps the first; the grouped shape 6 gets its own; 7 has none.
    const ShapeAnimation* four = animation_of(slide.shapes, 4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->kind, AnimationKind::Fade);
    EXPECT_EQ(four->order, 0u);
    const ShapeAnimation* six = animation_of(slide.shapes, 6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->kind, AnimationKind::Wipe);
    EXPECT_EQ(six->order, 1u);
    EXPECT_EQ(animation_of(slide.shapes, 7), nullptr);
}

TEST(SlideAnimations, NothingToAttachLeavesTheShapesAlone) {
    Shape text{Shape::Text{}};
    std::get<Shape::Text>(text.value).source_id = 4;
    std::vector<Shape> shapes{text};
    attach_shape_animations(shapes, "<p:timing><p:tnLst/></p:timing>");
    attach_shape_animations(shapes, "<p:par><p:cTn presetID=\"10\"><p:spTgt spid=\"9\"/></p:cTn></p:par>");
    EXPECT_EQ(shapes[0], text);
}

}  // namespace
}  // namespace ondrel::slides
