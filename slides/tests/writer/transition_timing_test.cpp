// Transition and timing of a written slide.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "slides/writer/transition_timing.hpp"

namespace ondrel::slides {
namespace {

const std::string kept_timing =
    R"(<p:timing><p:tnLst><p:par><p:cTn id="1"><p:spTgt spid="4"/><p:spTgt spid="5"/></p:cTn></p:par></p:tnLst>)"
    R"(<p:bldLst><p:bldP spid=" 4 " grpId="0"/></p:bldLst></p:timing>)";

TEST(WriterSlideTiming, SpidsFollowTheWrittenShapes) {
    struct Case {
        std::string what;
        ShapeIdMap remap;
        std::set<std::uint32_t> written;
        std::string timing;  // empty: dropped
    };
    const std::vector<Case> cases = {
        {"untouched", {{4, 4}, {5, 5}}, {4, 5}, kept_timing},
        {"renumbered",
         {{4, 9}},
         {9, 5},
         R"(<p:timing><p:tnLst><p:par><p:cTn id="1"><p:spTgt spid="9"/><p:spTgt spid="5"/></p:cTn></p:par></p:tnLst>)"
         R"(<p:bldLst><p:bldP spid="9" grpId="0"/></p:bldLst></p:timing>)"},
        {"a shape that was not written", {{4, 4}}, {4}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slide slide;
        slide.timing_xml = kept_timing;
        FidelityScope scope;
        std::string out;
        write_transition_and_timing(out, slide, ShapeTreeIds{.text_shapes = {}, .media_shapes = {}, .id_remap = c.remap, .reserved_ids = {}}, c.written);
        EXPECT_EQ(out, c.timing);
        const auto report = scope.take_fidelity_report();
        EXPECT_EQ(report.size(), c.timing.empty() ? 1u : 0u);
        if (!report.empty()) {
            EXPECT_EQ(report[0].kind, "pptx_animacoes_descartadas");
        }
    }
}

TEST(WriterSlideTransition, KeptMarkupWhenUnchanged) {
    Slide slide;
    slide.transition_xml = R"(<p:transition spd="slow"><p:cut/></p:transition>)";
    std::string out;
    write_transition_and_timing(out, slide, {}, {});
    EXPECT_EQ(out, *slide.transition_xml);
}

// A slide without kept timing gets one built from the animations of the shapes just written, aimed
// at the ids they were written with; a slide whose shapes have none gets no timing at all.
TEST(WriterSlideTiming, BuiltFromTheWrittenShapesWithoutKeptTiming) {
    ShapeAnimation fade;
    ShapeAnimation fly{.kind = AnimationKind::Fly, .category = AnimationCategory::Entrance, .delay_ms = 0,
                       .duration_ms = 1000, .trigger = AnimationTrigger::AfterPrevious, .order = 1, .motion_path = {}};
    ShapeTreeIds ids;
    ids.text_shapes = {{4, &fade, 12}, {5, nullptr, 13}, {std::nullopt, &fly, 14}};
    Slide slide;
    std::string out;
    write_transition_and_timing(out, slide, ids, {12, 13, 14});
    ASSERT_TRUE(out.starts_with("<p:timing>")) << out;
    EXPECT_NE(out.find(R"(presetID="10")"), std::string::npos);
    EXPECT_NE(out.find(R"(<p:spTgt spid="12"/>)"), std::string::npos);
    EXPECT_NE(out.find(R"(<p:spTgt spid="14"/>)"), std::string::npos);
    EXPECT_EQ(out.find(R"(spid="13")"), std::string::npos);

    ids.text_shapes = {{5, nullptr, 13}};
    out.clear();
    write_transition_and_timing(out, slide, ids, {13});
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace ondrel::slides
