// One effect's p:par: a catalogue template patched, or the built-in markup.
#include <gtest/gtest.h>

#include <string>

#include "slides/animation/effect_builder.hpp"
#include "slides/animation/preset_catalogue.hpp"
#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

using K = AnimationKind;
using C = AnimationCategory;
using T = AnimationTrigger;

ShapeAnimation effect_of(K kind, C category, std::uint32_t duration, T trigger = T::OnClick, std::uint32_t delay = 0) {
    return ShapeAnimation{.kind = kind, .category = category, .delay_ms = delay, .duration_ms = duration,
                          .trigger = trigger, .order = 0, .motion_path = std::nullopt};
}

std::vector<std::string> attribute_values(std::string_view xml, std::string_view key) {
    std::vector<std::string> values;
    const std::string pattern = " " + std::string(key) + "=\"";
    for (std::size_t at = xml.find(pattern); at != std::string_view::npos; at = xml.find(pattern, at + 1)) {
        const std::size_t begin = at + pattern.size();
        values.emplace_back(xml.substr(begin, xml.find('"', begin) - begin));
    }
    return values;
}

TEST(EffectNodeBuilder, FadeEntranceFromTheTemplate) {
    std::uint32_t next = 5;
    const std::string xml = build_effect_xml(effect_of(K::Fade, C::Entrance, 500), 7, std::nullopt, next);
    EXPECT_EQ(next, 8u);
    // The template itself is authored for node 5, shape 2 and 1250 ms; with the ids, shape and
    // times put back it must be the very same text.
    std::string expected = *preset_effect_template(K::Fade, C::Entrance);
    expected.replace(expected.find(R"( grpId="0")"), 10, "");
    expected.replace(expected.find(R"(spid="2")"), 8, R"(spid="7")");
    expected.replace(expected.find(R"(spid="2")"), 8, R"(spid="7")");
    expected.replace(expected.find(R"(dur="1250")"), 10, R"(dur="500")");
    EXPECT_EQ(xml, expected);
    EXPECT_EQ(attribute_values(xml, "id"), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(attribute_values(xml, "dur"), (std::vector<std::string>{"1", "500"}));
}

TEST(EffectNodeBuilder, TimesScaleToTheEffectDuration) {
    struct Case {
        std::string what;
        ShapeAnimation animation;
        std::vector<std::string> durations;
        std::vector<std::string> delays;
    };
    const std::vector<Case> cases = {
        {"appear 500: the instant setting stays, its end delay follows", effect_of(K::Appear, C::Entrance, 500), {"1"},
         {"0", "499"}},
        {"fade 0 counts as 1 ms", effect_of(K::Fade, C::Entrance, 0), {"1", "1"}, {"0", "0"}},
        {"pulse 1000: 625 becomes 500", effect_of(K::Pulse, C::Emphasis, 1000), {"1000", "500"}, {"0"}},
        {"bounce 1000: 387 rounds to 310",
         effect_of(K::Bounce, C::Exit, 1000),
         {"90", "911", "89", "332", "332", "166", "82", "90", "13", "83", "13", "83", "13", "83", "13", "83", "1"},
         {"0", "910", "0", "911", "0", "332", "662", "828", "910", "310", "323", "656", "669", "821", "834", "904", "917",
          "999"}},
        {"fade with a delay: the start condition is not scaled", effect_of(K::Fade, C::Entrance, 2500, T::OnClick, 1249),
         {"1", "2500"}, {"1249", "0"}},
        {"teeter 2500", effect_of(K::Teeter, C::Emphasis, 2500), {"250", "500", "500", "500", "500"},
         {"0", "0", "500", "1000", "1500", "2000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t next = 3;
        const std::string xml = build_effect_xml(c.animation, 4, std::nullopt, next);
        EXPECT_EQ(attribute_values(xml, "dur"), c.durations);
        EXPECT_EQ(attribute_values(xml, "delay"), c.delays);
    }
}

TEST(EffectNodeBuilder, HeadFollowsTriggerAndGroup) {
    struct Case {
        T trigger;
        std::optional<std::uint32_t> group;
        std::string node_type;
        std::vector<std::string> groups;
    };
    const std::vector<Case> cases = {
        {T::OnClick, std::nullopt, "clickEffect", {}},
        {T::WithPrevious, 3, "withEffect", {"3"}},
        {T::AfterPrevious, 0, "afterEffect", {"0"}},
    };
    for (const Case& c : cases) {
        std::uint32_t next = 10;
        const std::string xml = build_effect_xml(effect_of(K::Wipe, C::Exit, 500, c.trigger), 4, c.group, next);
        EXPECT_EQ(attribute_values(xml, "nodeType"), std::vector<std::string>{c.node_type});
        EXPECT_EQ(attribute_values(xml, "grpId"), c.groups);
    }
    // The colour templates have no group attribute to patch.
    std::uint32_t next = 1;
    EXPECT_TRUE(attribute_values(build_effect_xml(effect_of(K::FillColor, C::Emphasis, 500), 4, 9, next), "grpId").empty());
}

TEST(EffectNodeBuilder, MotionPaths) {
    ShapeAnimation straight = effect_of(K::MotionPath, C::MotionPath, 1250);
    straight.motion_path = MotionPath{"M 0 0 L 0.5 0.1 E &amp; x", {}};
    std::uint32_t next = 1;
    std::string xml = build_effect_xml(straight, 4, std::nullopt, next);
    EXPECT_EQ(attribute_values(xml, "path"), std::vector<std::string>{"M 0 0 L 0.5 0.1 E &amp; x"});
    EXPECT_EQ(attribute_values(xml, "ptsTypes"), std::vector<std::string>{""});

    ShapeAnimation custom = effect_of(K::PathCustom, C::MotionPath, 1250);
    custom.motion_path = MotionPath{"M 0 0 L 0.1 0.2 C 0.3 0.3 0.4 0.4 0.5 0.5 E", {}};
    next = 1;
    xml = build_effect_xml(custom, 4, std::nullopt, next);
    EXPECT_EQ(attr_u32(xml, "presetID"), 0u);
    EXPECT_EQ(xml.find("accel"), std::string::npos);
    EXPECT_NE(xml.find(R"( rAng="0" ptsTypes="AAA")"), std::string::npos);

    // A path typed in the front end with markup characters is escaped, never written raw.
    ShapeAnimation typed = effect_of(K::MotionPath, C::MotionPath, 1250);
    typed.motion_path = MotionPath{R"(M 0 0 L 1 1 E" x="<&)", {}};
    next = 1;
    xml = build_effect_xml(typed, 4, std::nullopt, next);
    EXPECT_NE(xml.find(R"(path="M 0 0 L 1 1 E&quot; x=&quot;&lt;&amp;")"), std::string::npos);
}

TEST(EffectNodeBuilder, BuiltInMarkupForPairsWithoutTemplate) {
    struct Case {
        std::string what;
        ShapeAnimation animation;
        std::string preset_class;
        std::uint32_t preset_id;
        std::uint32_t subtype;
        std::vector<std::string> holds;
        std::uint32_t ids;
    };
    ShapeAnimation media_path = effect_of(K::Fade, C::Media, 800);
    media_path.motion_path = MotionPath{"M 0 0 L 1 0", {}};
    const std::vector<Case> cases = {
        {"spin stored as an entrance is an emphasis", effect_of(K::Spin, C::Entrance, 500), "emph", 8, 0,
         {R"(<p:animRot by="21600000">)"}, 2},
        {"grow exit", effect_of(K::Grow, C::Exit, 600), "exit", 8, 0,
         {R"(<p:animEffect transition="out" filter="fade">)", R"(<p:cond delay="599"/>)", R"(val="hidden")"}, 3},
        {"media fade", effect_of(K::Fade, C::Media, 700), "mediacall", 10, 0,
         {R"(val="visible")", R"(<p:animEffect transition="in" filter="fade">)"}, 3},
        {"media wipe", effect_of(K::Wipe, C::Media, 700), "mediacall", 22, 4, {R"x(filter="wipe(down)")x"}, 3},
        {"media with a path", media_path, "mediacall", 10, 0, {R"(path="M 0 0 L 1 0")", R"(dur="800")"}, 2},
        {"zoom emphasis scales in place", effect_of(K::Zoom, C::Emphasis, 500), "emph", 23, 0,
         {R"(<p:by x="100000" y="100000"/>)"}, 2},
        {"shrink exit", effect_of(K::Shrink, C::Exit, 500), "exit", 8, 0, {R"(transition="out")"}, 3},
        {"fly entrance stored as media", effect_of(K::Fly, C::Media, 500), "mediacall", 2, 4, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t next = 20;
        const std::string xml = build_effect_xml(c.animation, 4, std::nullopt, next);
        EXPECT_EQ(attr_string(xml, "presetClass"), c.preset_class);
        EXPECT_EQ(attr_u32(xml, "presetID"), c.preset_id);
        EXPECT_EQ(attr_u32(xml, "presetSubtype"), c.subtype);
        for (const std::string& text : c.holds) EXPECT_NE(xml.find(text), std::string::npos) << text << "\n" << xml;
        EXPECT_EQ(next - 20, c.ids);
    }
}

}  // namespace
}  // namespace ondrel::slides
