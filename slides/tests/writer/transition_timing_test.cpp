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
        write_transition_and_timing(out, slide, c.remap, c.written);
        EXPECT_EQ(out, c.timing);
        const auto report = scope.take_fidelity_report();
        EXPECT_EQ(report.size(), c.timing.empty() ? 1u : 0u);
        if (!report.empty()) {
            EXPECT_EQ(report[0].kind, "pptx_animacoes_descartadas");
        }
    }
}

TEST(WriterSlideTransition, FromTheModel) {
    struct Case {
        TransitionKind kind;
        std::string written;  // empty: dropped with a warning
    };
    const std::vector<Case> cases = {
        {{TransitionKind::Fade{}}, R"(<p:transition spd="fast" advTm="2000"><p:fade thruBlk="1"/>SOUND</p:transition>)"},
        {{TransitionKind::Push{"u"}}, R"(<p:transition spd="fast" advTm="2000"><p:push dir="u"/>SOUND</p:transition>)"},
        {{TransitionKind::Reveal{"bad\" x"}}, R"(<p:transition spd="fast" advTm="2000"><p:pull/>SOUND</p:transition>)"},
        {{TransitionKind::Wheel{4}}, R"(<p:transition spd="fast" advTm="2000"><p:wheel spokes="4"/>SOUND</p:transition>)"},
        {{TransitionKind::None{}}, R"(<p:transition spd="fast" advTm="2000">SOUND</p:transition>)"},
        {{TransitionKind::Morph{}}, ""},
        {{TransitionKind::Flash{}}, ""},
        {{TransitionKind::Unknown{"vortex"}}, ""},
    };
    const std::string sound = R"(<p:sndAc><p:stSnd><p:snd r:embed="rId2" name="x"/></p:stSnd></p:sndAc>)";
    for (const Case& c : cases) {
        Slide slide;
        slide.transition = SlideTransition{};
        slide.transition->kind = c.kind;
        slide.transition->speed = TransitionSpeed::Fast;
        slide.transition->advance_on_time_ms = 2000;
        slide.transition->through_black = true;
        slide.transition->sound_action_xml = sound;
        FidelityScope scope;
        std::string out;
        write_transition_and_timing(out, slide, {}, {});
        std::string expected = c.written;
        if (const auto at = expected.find("SOUND"); at != std::string::npos) expected.replace(at, 5, sound);
        EXPECT_EQ(out, expected) << c.written;
        EXPECT_EQ(scope.take_fidelity_report().size(), c.written.empty() ? 1u : 0u) << c.written;
    }
}

TEST(WriterSlideTransition, KeptMarkupWhenUnchanged) {
    Slide slide;
    slide.transition_xml = R"(<p:transition spd="slow"><p:cut/></p:transition>)";
    std::string out;
    write_transition_and_timing(out, slide, {}, {});
    EXPECT_EQ(out, *slide.transition_xml);
}

}  // namespace
}  // namespace ondrel::slides
