// The transition markup of a saved slide: kept text while unchanged, generated for every kind.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "slides/reader/transition_reader.hpp"
#include "slides/writer/transition_writer.hpp"

namespace ondrel::slides {
namespace {

using Kind = TransitionKind;

const std::string tw_sound = R"(<p:sndAc><p:stSnd><p:snd r:embed="rId2" name="x"/></p:stSnd></p:sndAc>)";
const std::string tw_mc = R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)";
const std::string tw_choice = R"(<mc:Choice xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" Requires="p14">)";

SlideTransition transition_of(Kind kind) {
    SlideTransition transition;
    transition.kind = std::move(kind);
    return transition;
}

std::string transition_markup_of(const Slide& slide) {
    std::string out;
    write_slide_transition(out, slide);
    return out;
}

TEST(SlideTransitionWriter, EveryKindFromTheModel) {
    struct Case {
        std::string what;
        SlideTransition transition;
        std::string expected;
    };
    auto with = [](Kind kind, auto&& change) {
        SlideTransition t = transition_of(std::move(kind));
        change(t);
        return t;
    };
    const auto none = [](SlideTransition&) {};
    const std::vector<Case> cases = {
        {"fade alone", transition_of(Kind{Kind::Fade{}}), "<p:transition><p:fade/></p:transition>"},
        {"fade through black", with(Kind{Kind::Fade{}}, [](auto& t) { t.through_black = true; }),
         R"(<p:transition><p:fade thruBlk="1"/></p:transition>)"},
        {"fade not through black", with(Kind{Kind::Fade{}}, [](auto& t) { t.through_black = false; }),
         R"(<p:transition><p:fade thruBlk="0"/></p:transition>)"},
        {"push up, medium, advance",
         with(Kind{Kind::Push{"u"}}, [](auto& t) { t.speed = TransitionSpeed::Medium; t.advance_on_time_ms = 3000; }),
         R"(<p:transition spd="med" advTm="3000"><p:push dir="u"/></p:transition>)"},
        {"push with a direction it does not take", with(Kind{Kind::Push{"lu"}}, none), "<p:transition><p:push/></p:transition>"},
        {"wipe left", with(Kind{Kind::Wipe{"l"}}, none), R"(<p:transition><p:wipe dir="l"/></p:transition>)"},
        {"wipe spelled out", with(Kind{Kind::Wipe{"left"}}, none), "<p:transition><p:wipe/></p:transition>"},
        {"cut", with(Kind{Kind::Cut{}}, none), "<p:transition><p:cut/></p:transition>"},
        {"cover corner", with(Kind{Kind::Cover{"rd"}}, none), R"(<p:transition><p:cover dir="rd"/></p:transition>)"},
        {"reveal is pull", with(Kind{Kind::Reveal{"lu"}}, none), R"(<p:transition><p:pull dir="lu"/></p:transition>)"},
        {"reveal with a quote in its direction", with(Kind{Kind::Reveal{"bad\" x"}}, none),
         "<p:transition><p:pull/></p:transition>"},
        {"split on a new slide", with(Kind{Kind::Split{}}, none), "<p:transition><p:split/></p:transition>"},
        {"dissolve", with(Kind{Kind::Dissolve{}}, none), "<p:transition><p:dissolve/></p:transition>"},
        {"circle", with(Kind{Kind::Circle{}}, none), "<p:transition><p:circle/></p:transition>"},
        {"diamond", with(Kind{Kind::Diamond{}}, none), "<p:transition><p:diamond/></p:transition>"},
        {"plus", with(Kind{Kind::Plus{}}, none), "<p:transition><p:plus/></p:transition>"},
        {"wedge", with(Kind{Kind::Wedge{}}, none), "<p:transition><p:wedge/></p:transition>"},
        {"newsflash", with(Kind{Kind::Newsflash{}}, none), "<p:transition><p:newsflash/></p:transition>"},
        {"random bar", with(Kind{Kind::RandomBar{"vert"}}, none), R"(<p:transition><p:randomBar dir="vert"/></p:transition>)"},
        {"blinds", with(Kind{Kind::Blinds{"horz"}}, none), R"(<p:transition><p:blinds dir="horz"/></p:transition>)"},
        {"checker with a side", with(Kind{Kind::Checker{"l"}}, none), "<p:transition><p:checker/></p:transition>"},
        {"comb", with(Kind{Kind::Comb{"vert"}}, none), R"(<p:transition><p:comb dir="vert"/></p:transition>)"},
        {"strips", with(Kind{Kind::Strips{"ld"}}, none), R"(<p:transition><p:strips dir="ld"/></p:transition>)"},
        {"zoom", with(Kind{Kind::Zoom{"out"}}, none), R"(<p:transition><p:zoom dir="out"/></p:transition>)"},
        {"wheel", with(Kind{Kind::Wheel{4}}, none), R"(<p:transition><p:wheel spokes="4"/></p:transition>)"},
        {"wheel of no spokes", with(Kind{Kind::Wheel{0}}, none), "<p:transition><p:wheel/></p:transition>"},
        {"unknown vortex", with(Kind{Kind::Unknown{"vortex"}}, none), "<p:transition></p:transition>"},
        {"unknown random, nothing kept", with(Kind{Kind::Unknown{"random"}}, none),
         "<p:transition><p:random/></p:transition>"},
        {"none with a sound", with(Kind{Kind::None{}}, [](auto& t) { t.sound_action_xml = tw_sound; }),
         "<p:transition>" + tw_sound + "</p:transition>"},
        {"wipe with a duration",
         with(Kind{Kind::Wipe{"d"}}, [](auto& t) { t.duration_ms = 700; }),
         tw_mc + tw_choice + R"(<p:transition p14:dur="700"><p:wipe dir="d"/></p:transition></mc:Choice>)" +
             R"(<mc:Fallback><p:transition spd="med"><p:wipe dir="d"/></p:transition></mc:Fallback></mc:AlternateContent>)"},
        {"duration with an explicit speed and a sound",
         with(Kind{Kind::Cut{}}, [](auto& t) { t.duration_ms = 300; t.speed = TransitionSpeed::Slow; t.advance_on_time_ms = 5;
                                                t.sound_action_xml = tw_sound; }),
         tw_mc + tw_choice + R"(<p:transition spd="slow" advTm="5" p14:dur="300"><p:cut/>)" + tw_sound +
             R"(</p:transition></mc:Choice><mc:Fallback><p:transition spd="slow" advTm="5"><p:cut/>)" + tw_sound +
             "</p:transition></mc:Fallback></mc:AlternateContent>"},
        {"flash alone", with(Kind{Kind::Flash{}}, none),
         tw_mc + tw_choice + R"(<p:transition spd="slow"><p14:flash/></p:transition></mc:Choice><mc:Fallback>)" +
             R"(<p:transition spd="slow"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>)"},
        {"flash with a duration", with(Kind{Kind::Flash{}}, [](auto& t) { t.duration_ms = 400; }),
         tw_mc + tw_choice + R"(<p:transition spd="fast" p14:dur="400"><p14:flash/></p:transition></mc:Choice><mc:Fallback>)" +
             R"(<p:transition spd="fast"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>)"},
        {"morph by word for two seconds", with(Kind{Kind::Morph{"byWord"}}, [](auto& t) { t.duration_ms = 2000; }),
         R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
         R"( xmlns:p159="http://schemas.microsoft.com/office/powerpoint/2015/09/main"><mc:Choice Requires="p159">)"
         R"(<p:transition spd="slow" xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" p14:dur="2000">)"
         R"(<p159:morph option="byWord"/></p:transition></mc:Choice><mc:Fallback><p:transition spd="slow"><p:fade/>)"
         "</p:transition></mc:Fallback></mc:AlternateContent>"},
        {"morph with an option it does not take", with(Kind{Kind::Morph{"byLetter"}}, [](auto& t) { t.speed = TransitionSpeed::Fast; }),
         R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
         R"( xmlns:p159="http://schemas.microsoft.com/office/powerpoint/2015/09/main"><mc:Choice Requires="p159">)"
         R"(<p:transition spd="fast"><p159:morph/></p:transition></mc:Choice><mc:Fallback><p:transition spd="fast"><p:fade/>)"
         "</p:transition></mc:Fallback></mc:AlternateContent>"},
    };
    for (const Case& c : cases) {
        Slide slide;
        slide.transition = c.transition;
        FidelityScope scope;
        EXPECT_EQ(transition_markup_of(slide), c.expected) << c.what;
        EXPECT_TRUE(scope.take_fidelity_report().empty()) << c.what;
    }
}

TEST(SlideTransitionWriter, DurationsGiveTheFallbackSpeed) {
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {
        {0, "fast"}, {500, "fast"}, {501, "med"}, {750, "med"}, {751, "slow"}, {4294967295u, "slow"}};
    for (const auto& [duration, speed] : cases) {
        Slide slide;
        slide.transition = transition_of(Kind{Kind::Dissolve{}});
        slide.transition->duration_ms = duration;
        const std::string out = transition_markup_of(slide);
        EXPECT_NE(out.find("<mc:Fallback><p:transition spd=\"" + speed + "\">"), std::string::npos) << duration << out;
        EXPECT_NE(out.find("p14:dur=\"" + std::to_string(duration) + "\""), std::string::npos) << duration;
    }
}

TEST(SlideTransitionWriter, KeptMarkupAndWhatAChangedOneTakesFromIt) {
    struct Case {
        std::string what;
        std::string kept;
        std::optional<SlideTransition> model;
        std::string expected;
    };
    SlideTransition split_slow = transition_of(Kind{Kind::Split{}});
    split_slow.speed = TransitionSpeed::Slow;
    SlideTransition split_fast = split_slow;
    split_fast.speed = TransitionSpeed::Fast;
    SlideTransition cut_advance = transition_of(Kind{Kind::Cut{}});
    cut_advance.advance_on_time_ms = 1000;
    const std::string kept_split = R"(<p:transition spd="slow"><p:split orient="vert" dir="in"/></p:transition>)";
    const std::string kept_ac = tw_mc + tw_choice + R"(<p:transition spd="slow" p14:dur="2000"><p14:vortex dir="r"/>)"
                                "</p:transition></mc:Choice><mc:Fallback><p:transition spd=\"slow\"><p:fade/></p:transition>"
                                "</mc:Fallback></mc:AlternateContent>";
    const std::vector<Case> cases = {
        {"unchanged: kept byte for byte", kept_split, split_slow, kept_split},
        {"no model transition: kept", kept_ac, std::nullopt, kept_ac},
        {"speed changed: split keeps its attributes", kept_split, split_fast,
         R"(<p:transition spd="fast"><p:split orient="vert" dir="in"/></p:transition>)"},
        {"advClick follows advTm", R"(<p:transition spd="slow" advClick="0"><p:cut/></p:transition>)", cut_advance,
         R"(<p:transition advTm="1000" advClick="0"><p:cut/></p:transition>)"},
        {"unknown random keeps the element's attributes", R"(<p:transition><p:random  a="1"  /></p:transition>)",
         [] { SlideTransition t = transition_of(Kind{Kind::Unknown{"random"}}); t.speed = TransitionSpeed::Fast; return t; }(),
         R"(<p:transition spd="fast"><p:random  a="1"/></p:transition>)"},
        {"kept markup without the element", R"(<p:transition spd="slow"><p:cut/></p:transition>)", split_fast,
         R"(<p:transition spd="fast"><p:split/></p:transition>)"},
        {"no model, no kept", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        Slide slide;
        if (!c.kept.empty()) slide.transition_xml = c.kept;
        slide.transition = c.model;
        EXPECT_EQ(transition_markup_of(slide), c.expected) << c.what;
    }
}

// What the writer generates, the reader reads back as the same transition: a saved deck opened
// again keeps its transitions byte for byte on the next save.
TEST(SlideTransitionWriter, GeneratedMarkupReadsBackAsTheModel) {
    const std::vector<Kind> kinds = {
        Kind{Kind::Fade{}},        Kind{Kind::Push{"u"}},       Kind{Kind::Wipe{}},         Kind{Kind::Cut{}},
        Kind{Kind::Cover{"ld"}},   Kind{Kind::Reveal{"r"}},     Kind{Kind::Split{}},        Kind{Kind::Morph{"byChar"}},
        Kind{Kind::Dissolve{}},    Kind{Kind::Circle{}},        Kind{Kind::Diamond{}},      Kind{Kind::Plus{}},
        Kind{Kind::Wedge{}},       Kind{Kind::Newsflash{}},     Kind{Kind::RandomBar{"horz"}}, Kind{Kind::Blinds{"vert"}},
        Kind{Kind::Checker{}},     Kind{Kind::Comb{"vert"}},    Kind{Kind::Strips{"ru"}},   Kind{Kind::Zoom{"out"}},
        Kind{Kind::Wheel{3}},      Kind{Kind::Flash{}},         Kind{Kind::Unknown{"random"}}};
    for (const Kind& kind : kinds) {
        for (int variant = 0; variant < 4; ++variant) {
            SlideTransition model = transition_of(kind);
            if (variant & 1) model.duration_ms = 1700;
            if (variant & 2) {
                model.speed = TransitionSpeed::Fast;
                model.advance_on_time_ms = 4000;
                model.sound_action_xml = tw_sound;
            }
            // Morph and flash always write a speed ("slow" both without a duration and for 1700 ms),
            // which reads back as the model's.
            const bool speed_always =
                std::holds_alternative<Kind::Morph>(kind.value) || std::holds_alternative<Kind::Flash>(kind.value);
            if (speed_always && !model.speed) model.speed = TransitionSpeed::Slow;
            Slide slide;
            slide.transition = model;
            const std::string markup = transition_markup_of(slide);
            SCOPED_TRACE(markup);
            EXPECT_EQ(transition_from_xml(markup), model);
            Slide reopened;
            reopened.transition_xml = markup;
            reopened.transition = transition_from_xml(markup);
            EXPECT_EQ(transition_markup_of(reopened), markup);
        }
    }
}

// A sound that is not one sndAc element would leave the slide unreadable: it is left out, and
// the user is told.
TEST(SlideTransitionWriter, MalformedSoundIsLeftOutWithAWarning) {
    for (const std::string& sound : {std::string("<p:sndAc><p:stSnd>"), std::string("<p:sndAc/><p:sndAc/>"),
                                    std::string("<p:snd/>")}) {
        Slide slide;
        slide.transition = transition_of(Kind{Kind::Fade{}});
        slide.transition->sound_action_xml = sound;
        FidelityScope scope;
        EXPECT_EQ(transition_markup_of(slide), "<p:transition><p:fade/></p:transition>") << sound;
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), 1u) << sound;
        EXPECT_EQ(report[0].kind, "pptx_som_da_transicao_descartado");
        EXPECT_EQ(report[0].detail, "O som da transição deste slide não pôde ser gravado e foi descartado.");
    }
}

}  // namespace
}  // namespace ondrel::slides
