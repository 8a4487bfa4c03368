// Slide transitions: effect element to kind, the first transition's attributes, sound actions kept
// apart from the effect, and which kept markup the model may take over without loss.
// Expected records name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include "slides/reader/transition_reader.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::TagFixture;
using Kind = TransitionKind;

TEST(TransitionKindReader, MapsEffectElements) {
    struct Case {
        std::string tag;
        Kind expected;
    };
    const Case cases[] = {
        {R"(<p:pull dir="l"/>)", Kind{Kind::Reveal{"l"}}},
        {R"(<p:reveal/>)", Kind{Kind::Reveal{}}},
        {R"(<p:push dir="u"/>)", Kind{Kind::Push{"u"}}},
        {R"(<p:wipe dir="d"/>)", Kind{Kind::Wipe{"d"}}},
        {R"(<p:cover dir="r"/>)", Kind{Kind::Cover{"r"}}},
        {R"(<p:wheel spokes="4"/>)", Kind{Kind::Wheel{4u}}},
        {R"(<p:wheel spokes="x"/>)", Kind{Kind::Wheel{}}},
        {R"(<p:wheel/>)", Kind{Kind::Wheel{}}},
        {R"(<p:randomBar dir="vert"/>)", Kind{Kind::RandomBar{"vert"}}},
        {R"(<p:randombar/>)", Kind{Kind::Unknown{"randombar"}}},
        {R"(<p:fade dir="l"/>)", Kind{Kind::Fade{}}},
        {R"(<p:split orient="vert" dir="in"/>)", Kind{Kind::Split{}}},
        {R"(<p14:vortex dir="r"/>)", Kind{Kind::Unknown{"vortex"}}},
        {R"(<p:zoom dir="a&amp;b"/>)", Kind{Kind::Zoom{"a&b"}}},
        {R"(<p:none/>)", Kind{Kind::None{}}},
    };
    for (const auto& c : cases) {
        const TagFixture tag(c.tag);
        EXPECT_EQ(transition_kind_from_element(tag.event.local_name(), tag.event), c.expected) << c.tag;
    }
    const TagFixture any(R"(<p:fade/>)");
    EXPECT_EQ(transition_kind_from_element("", any.event), Kind{Kind::Unknown{}});
}

TEST(TransitionReader, ReadsTheFirstTransitionAndItsEffect) {
    struct Case {
        std::string name;
        std::string xml;
        std::optional<SlideTransition> expected;
    };
    const std::string sound = R"(<p:sndAc><p:stSnd><p:snd r:embed="rId2" name="x"/></p:stSnd></p:sndAc>)";
    const Case cases[] = {
        {"fade through black", R"(<p:sld><p:transition spd="slow"><p:fade thruBlk="1"/></p:transition></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Fade{}}, .speed = TransitionSpeed::Slow, .through_black = true}},
        {"choice wins over fallback",
         R"(<p:sld><mc:AlternateContent><mc:Choice Requires="p14"><p:transition spd="slow" p14:dur="2000"><p14:prism/></p:transition></mc:Choice>)"
         R"(<mc:Fallback><p:transition spd="fast"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Unknown{"prism"}}, .duration_ms = 2000u, .speed = TransitionSpeed::Slow}},
        {"empty transition", R"(<p:sld><p:transition spd="med" advTm="3000"/></p:sld>)", std::nullopt},
        {"sound action is not the effect",
         "<p:sld><p:transition>" + sound + R"(<p:wipe dir="r"/></p:transition></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Wipe{"r"}}, .sound_action_xml = sound}},
        {"bad speed and duration", R"(<p:sld><p:transition spd="medium" dur="-5"><p:cut/></p:transition></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Cut{}}}},
        {"thruBlk only on fade", R"(<p:sld><p:transition><p:cut thruBlk="1"/></p:transition></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Cut{}}}},
        {"effect of the second transition, attributes of the first",
         R"(<p:sld><p:transition spd="fast" advTm="+1500" resetSlideOnClick="true"></p:transition>)"
         R"(<p:transition spd="slow"><p:fade/></p:transition></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Fade{}}, .speed = TransitionSpeed::Fast, .advance_on_time_ms = 1500u,
                         .reset_on_click = true}},
        {"effect outside any transition", R"(<p:sld><p:fade/><p:transition/></p:sld>)", std::nullopt},
        {"what came before an XML error", R"(<p:sld><p:transition><p:push dir="l"/><p:x></p:sld>)",
         SlideTransition{.kind = Kind{Kind::Push{"l"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_transition(c.xml), c.expected) << c.name;
}

TEST(TransitionReader, AdvanceAndResetAttributes) {
    struct Case {
        std::string tag;
        std::optional<std::uint32_t> advance;
        std::optional<bool> reset;
    };
    const Case cases[] = {
        {R"(<p:transition advTm="3000"/>)", 3000u, std::nullopt},
        {R"(<p:transition advTm="+3000"/>)", 3000u, std::nullopt},
        {R"(<p:transition advTm="-1"/>)", 7u, std::nullopt},
        {R"(<p:transition advTm="3e3"/>)", 7u, std::nullopt},
        {R"(<p:transition advTm="99999999999"/>)", 7u, std::nullopt},
        {R"(<p:transition advTm="+"/>)", 7u, std::nullopt},
        {R"(<p:transition resetSlideOnClick="1"/>)", 7u, true},
        {R"(<p:transition resetSlideOnClick="false"/>)", 7u, false},
        {R"(<p:transition resetSlideOnClick="yes"/>)", 7u, std::nullopt},
    };
    for (const auto& c : cases) {
        const TagFixture tag(c.tag);
        std::optional<std::uint32_t> advance = 7u;  // an unreadable value leaves the slot as it was
        std::optional<bool> reset = true;
        read_transition_advance_attrs(tag.event, advance, reset);
        EXPECT_EQ(advance, c.advance) << c.tag;
        if (c.tag.find("resetSlideOnClick") != std::string::npos) {
            EXPECT_EQ(reset, c.reset) << c.tag;
        }
    }
}

TEST(TransitionFromXml, TakesOverOnlyWhatTheModelHolds) {
    const std::string fallback_fade = R"(<mc:Fallback><p:transition><p:fade/></p:transition></mc:Fallback>)";
    auto block = [&](const std::string& choice) {
        return R"(<mc:AlternateContent><mc:Choice Requires="p14"><p:transition spd="slow" advTm="2000">)" + choice +
               "</p:transition></mc:Choice>" + fallback_fade + "</mc:AlternateContent>";
    };
    struct Case {
        std::string name;
        std::string xml;
        std::optional<SlideTransition> expected;
    };
    const Case cases[] = {
        {"plain fade", R"(<p:transition><p:fade/></p:transition>)", SlideTransition{.kind = Kind{Kind::Fade{}}}},
        {"p14 effect in a block", block(R"(<p14:vortex dir="r"/>)"), std::nullopt},
        {"morph", block(R"(<p159:morph option="byObject"/>)"),
         SlideTransition{.kind = Kind{Kind::Morph{"byObject"}}, .speed = TransitionSpeed::Slow,
                         .advance_on_time_ms = 2000u}},
        {"morph without option", block(R"(<p159:morph/>)"),
         SlideTransition{.kind = Kind{Kind::Morph{}}, .speed = TransitionSpeed::Slow, .advance_on_time_ms = 2000u}},
        {"lone flash", block(R"(<p14:flash/>)"),
         SlideTransition{.kind = Kind{Kind::Flash{}}, .speed = TransitionSpeed::Slow, .advance_on_time_ms = 2000u}},
        {"flash with another p14 element", block(R"(<p14:flash/><p14:x/>)"), std::nullopt},
        {"block without extensions", R"(<mc:AlternateContent><mc:Fallback><p:transition><p:cut/></p:transition></mc:Fallback></mc:AlternateContent>)",
         SlideTransition{.kind = Kind{Kind::Cut{}}}},
        {"block without a transition", R"(<mc:AlternateContent><mc:Fallback/></mc:AlternateContent>)", std::nullopt},
        {"extLst naming p14", R"(<p:transition><p:fade/><p:extLst><p:ext uri="u"><p14:x/></p:ext></p:extLst></p:transition>)",
         std::nullopt},
        {"extLst of other content", R"(<p:transition><p:fade/><p:extLst><p:ext uri="u"><q:x/></p:ext></p:extLst></p:transition>)",
         SlideTransition{.kind = Kind{Kind::Fade{}}}},
        {"no child", R"(<p:transition spd="fast"/>)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(transition_from_xml(c.xml), c.expected) << c.name;
}

}  // namespace
}  // namespace ondrel::slides
