// Reading effects from timing text.
#include <gtest/gtest.h>

#include <string>

#include "slides/animation/effect_reader.hpp"

namespace ondrel::slides {
namespace {

using K = AnimationKind;
using C = AnimationCategory;
using T = AnimationTrigger;

// An effect p:par as presentation files write it: the effect node, then one behaviour.
std::string effect_par(std::string_view head, std::uint32_t spid, std::string_view behaviour_node = R"(<p:cTn id="9" dur="500"/>)") {
    return "<p:par><p:cTn id=\"8\" " + std::string(head) +
           R"(><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:animEffect transition="in" filter="fade"><p:cBhvr>)" +
           std::string(behaviour_node) + R"(<p:tgtEl><p:spTgt spid=")" + std::to_string(spid) +
           R"("/></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>)";
}

std::string click_group(const std::string& effects) {
    return R"(<p:par><p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst><p:childTnLst>)"
           R"(<p:par><p:cTn id="4" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>)" +
           effects + "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
}

TEST(TimingReader, OneEffectEach) {
    struct Case {
        std::string what;
        std::string text;
        std::optional<std::uint32_t> spid;  // absent: no effect
        K kind;
        C category;
        T trigger;
        std::uint32_t delay;
        std::uint32_t duration;
    };
    const std::string shrink_scale = R"(<p:par><p:cTn id="5" presetID="6" presetClass="emph" nodeType="clickEffect">)"
                                     R"(<p:childTnLst><p:animScale><p:cBhvr><p:cTn id="6" dur="800" fill="hold"/>)"
                                     R"(<p:tgtEl><p:spTgt spid="3"/></p:tgtEl></p:cBhvr><p:by x="50000" y="50000"/>)"
                                     R"(</p:animScale></p:childTnLst></p:cTn></p:par>)";
    std::string grow_scale = shrink_scale;
    grow_scale.replace(grow_scale.find(R"(x="50000" y="50000")"), 19, R"(x="150000" y="150000")");
    const std::string appear_500 =
        R"(<p:par><p:cTn id="5" presetID="1" presetClass="entr" presetSubtype="0" fill="hold" nodeType="afterEffect">)"
        R"(<p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr><p:cTn id="6" dur="1" fill="hold">)"
        R"(<p:stCondLst><p:cond delay="499"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid="2"/></p:tgtEl>)"
        R"(<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal val="visible"/>)"
        R"(</p:to></p:set></p:childTnLst></p:cTn></p:par>)";
    std::string appear_1250 = appear_500;
    appear_1250.replace(appear_1250.find("499"), 3, "1249");
    const std::string indefinite =
        R"(<p:par><p:cTn id="5" presetID="10" presetClass="entr" nodeType="withEffect"><p:stCondLst>)"
        R"(<p:cond delay="indefinite"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr><p:cTn id="6" dur="1">)"
        R"(<p:stCondLst><p:cond delay="250"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid="4"/></p:tgtEl></p:cBhvr>)"
        R"(</p:set></p:childTnLst></p:cTn></p:par>)";
    const std::vector<Case> cases = {
        {"fade entrance", effect_par(R"(presetID="10" presetClass="entr" nodeType="clickEffect")", 4), 4, K::Fade,
         C::Entrance, T::OnClick, 0, 500},
        {"wipe exit", effect_par(R"(presetID="22" presetClass="exit" nodeType="afterEffect")", 5), 5, K::Wipe, C::Exit,
         T::AfterPrevious, 0, 500},
        {"shrink by its scale", shrink_scale, 3, K::Shrink, C::Emphasis, T::OnClick, 0, 800},
        {"grow by its scale", grow_scale, 3, K::Grow, C::Emphasis, T::OnClick, 0, 800},
        {"custom path", effect_par(R"(presetID="0" presetClass="path")", 6), 6, K::PathCustom, C::MotionPath, T::OnClick,
         0, 500},
        {"media call", effect_par(R"(presetID="1" presetClass="mediacall")", 6), 6, K::Fade, C::Media, T::OnClick, 0, 500},
        {"verb", effect_par(R"(presetID="2" presetClass="verb")", 6), 6, K::Fly, C::Media, T::OnClick, 0, 500},
        {"unknown id reads as fade", effect_par(R"(presetID="99" presetClass="entr")", 6), 6, K::Fade, C::Entrance,
         T::OnClick, 0, 500},
        {"no class reads as an entrance", effect_par(R"(presetID="22")", 6), 6, K::Wipe, C::Entrance, T::OnClick, 0, 500},
        {"an unknown class is an entrance of the other table", effect_par(R"(presetID="6" presetClass="odd")", 6), 6,
         K::Grow, C::Entrance, T::OnClick, 0, 500},
        {"appear built for 500", appear_500, 2, K::Appear, C::Entrance, T::AfterPrevious, 0, 500},
        {"appear unscaled", appear_1250, 2, K::Appear, C::Entrance, T::AfterPrevious, 0, 1250},
        {"with effect", effect_par(R"(presetID="10" nodeType="withEffect")", 1), 1, K::Fade, C::Entrance, T::WithPrevious,
         0, 500},
        {"no node type, an onPrev event",
         effect_par(R"(presetID="10")", 1, R"(<p:cTn id="9" dur="700"><p:stCondLst><p:cond evt="onPrev" delay="20"/></p:stCondLst></p:cTn>)"),
         1, K::Fade, C::Entrance, T::AfterPrevious, 0, 720},
        {"an indefinite start takes the first behaviour delay", indefinite, 4, K::Fade, C::Entrance, T::WithPrevious, 250,
         251},
        {"no duration anywhere", effect_par(R"(presetID="10")", 1, R"(<p:cTn id="9" dur="indefinite"/>)"), 1, K::Fade,
         C::Entrance, T::OnClick, 0, 500},
        {"no readable preset id", effect_par(R"(presetID="x")", 1), std::nullopt, K::Fade, C::Entrance, T::OnClick, 0, 0},
        {"no spid", R"(<p:par><p:cTn id="5" presetID="10"><p:childTnLst></p:childTnLst></p:cTn></p:par>)", std::nullopt,
         K::Fade, C::Entrance, T::OnClick, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_effect_par(c.text);
        ASSERT_EQ(parsed.has_value(), c.spid.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->first, *c.spid);
        EXPECT_EQ(parsed->second.kind, c.kind);
        EXPECT_EQ(parsed->second.category, c.category);
        EXPECT_EQ(parsed->second.trigger, c.trigger);
        EXPECT_EQ(parsed->second.delay_ms, c.delay);
        EXPECT_EQ(parsed->second.duration_ms, c.duration);
        EXPECT_EQ(parsed->second.order, 0u);
    }
}

TEST(TimingReader, PresetKindTable) {
    struct Case {
        std::uint32_t id;
        std::string preset_class;
        K kind;
    };
    const std::vector<Case> cases = {
        {1, "entr", K::Appear},  {2, "exit", K::Fly},       {10, "entr", K::Fade},      {29, "entr", K::Zoom},
        {26, "exit", K::Bounce}, {55, "entr", K::Expand},   {56, "entr", K::Fade},      {4, "entr", K::Fade},
        {1, "emph", K::FillColor}, {3, "emph", K::FontColor}, {9, "emph", K::Transparency}, {26, "emph", K::Pulse},
        {32, "emph", K::Teeter}, {5, "emph", K::Fade},      {0, "path", K::PathCustom}, {37, "path", K::PathArc},
        {59, "path", K::PathCurve}, {63, "path", K::MotionPath}, {1, "path", K::MotionPath}, {26, "verb", K::Bounce},
        {8, "mediacall", K::Spin}, {1, "mediacall", K::Fade}, {29, "", K::Zoom},         {37, "entr", K::RiseUp},
    };
    for (const Case& c : cases) EXPECT_EQ(preset_kind(c.id, c.preset_class), c.kind) << c.id << " " << c.preset_class;
}

TEST(TimingReader, EffectsInDocumentOrderAndTheScanStopsAtAnUnclosedPar) {
    const std::string first = effect_par(R"(presetID="10" nodeType="clickEffect")", 4);
    const std::string second = effect_par(R"(presetID="22" nodeType="withEffect")", 5);
    const std::string timing = "<p:timing><p:tnLst>" + click_group(first + second) + click_group(effect_par(R"(presetID="2")", 6)) +
                               "</p:tnLst></p:timing>";
    const auto effects = read_slide_effects(timing);
    ASSERT_EQ(effects.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(effects[i].spid, 4 + i);
        EXPECT_EQ(effects[i].animation.order, i);
        EXPECT_EQ(effects[i].ctn_id, 8u);
        EXPECT_FALSE(effects[i].interactive);
        EXPECT_EQ(effects[i].trigger_spid, std::nullopt);
    }
    EXPECT_EQ(read_shape_animations(timing).size(), 3u);
    EXPECT_EQ(find_effect_pars(timing).front().start, timing.find(first));

    // The click groups without effects give nothing; no p:par at all gives nothing.
    EXPECT_TRUE(read_slide_effects(click_group("")).empty());
    EXPECT_TRUE(read_slide_effects("<p:timing><p:tnLst/></p:timing>").empty());

    // An unclosed p:par ends the scan: effects after its start are not read.
    const std::string unclosed = first + R"(<p:par><p:cTn id="20">)" + second;
    const auto partial = read_slide_effects(unclosed);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].spid, 4u);
}

TEST(TimingReader, InteractiveSequences) {
    const std::string main_effect = effect_par(R"(presetID="10" nodeType="clickEffect")", 4);
    const std::string trigger_effect = effect_par(R"(presetID="22" nodeType="clickEffect")", 5);
    const std::string interactive =
        R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id="30" restart="whenNotActive" fill="hold" evtFilter="cancelBubble")"
        R"( nodeType="interactiveSeq"><p:stCondLst><p:cond evt="onClick" delay="0"><p:tgtEl><p:spTgt spid="7"/>)"
        R"(</p:tgtEl></p:cond></p:stCondLst><p:endSync evt="end" delay="0"><p:rtn val="all"/></p:endSync><p:childTnLst>)" +
        click_group(trigger_effect) +
        R"(</p:childTnLst></p:cTn><p:nextCondLst><p:cond evt="onClick" delay="0"><p:tgtEl><p:spTgt spid="7"/></p:tgtEl>)"
        R"(</p:cond></p:nextCondLst></p:seq>)";
    // The bare p:seq some producers write for the main sequence reads as well.
    const std::string timing = "<p:timing><p:tnLst><p:par><p:cTn id=\"1\"><p:childTnLst><p:seq><p:cTn id=\"2\" "
                               "nodeType=\"mainSeq\"><p:childTnLst>" +
                               click_group(main_effect) + "</p:childTnLst></p:cTn></p:seq>" + interactive +
                               "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
    const auto sequences = find_interactive_sequences(timing);
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(timing.substr(sequences[0].start, sequences[0].end - sequences[0].start), interactive);
    EXPECT_EQ(interactive_trigger_spid(interactive), 7u);

    const auto effects = read_slide_effects(timing);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_FALSE(effects[0].interactive);
    EXPECT_EQ(effects[0].trigger_spid, std::nullopt);
    EXPECT_TRUE(effects[1].interactive);
    EXPECT_EQ(effects[1].trigger_spid, 7u);
    EXPECT_EQ(effects[1].spid, 5u);

    // A marker with no p:seq before it, or in an unclosed one, gives no sequence.
    EXPECT_TRUE(find_interactive_sequences(R"(<p:cTn nodeType="interactiveSeq"/>)").empty());
    EXPECT_TRUE(find_interactive_sequences(R"(<p:seq><p:cTn nodeType="interactiveSeq"/>)").empty());
}

// Nested interactive sequences: an effect belongs to the first listed sequence that holds it.
TEST(TimingReader, NestedInteractiveSequencesGiveTheFirstEnclosingOne) {
    const auto sequence = [](std::uint32_t trigger, const std::string& inside) {
        return R"(<p:seq><p:cTn nodeType="interactiveSeq"><p:stCondLst><p:cond evt="onClick"><p:tgtEl><p:spTgt spid=")" +
               std::to_string(trigger) + R"("/></p:tgtEl></p:cond></p:stCondLst><p:childTnLst>)" + inside +
               "</p:childTnLst></p:cTn></p:seq>";
    };
    const std::string inner = sequence(9, effect_par(R"(presetID="10")", 4));
    const std::string timing = sequence(8, inner) + sequence(10, effect_par(R"(presetID="10")", 5));
    EXPECT_EQ(find_interactive_sequences(timing).size(), 3u);
    const auto effects = read_slide_effects(timing);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].trigger_spid, 8u);
    EXPECT_EQ(effects[1].trigger_spid, 10u);
}

TEST(TimingReader, EffectCtnIdAndSameAnimation) {
    EXPECT_EQ(effect_ctn_id(R"(<p:par><p:cTn id="+12" presetID="1">)"), 12u);
    EXPECT_EQ(effect_ctn_id(R"(<p:par><p:cTn presetID="1" spid="3">)"), std::nullopt);
    EXPECT_EQ(effect_ctn_id(R"(<p:par><p:cTn id="12")"), std::nullopt);

    ShapeAnimation a;
    ShapeAnimation b = a;
    b.order = 7;
    EXPECT_TRUE(same_animation(a, b));
    b.motion_path = MotionPath{"M 0 0 E", {{0, 0}}};
    EXPECT_FALSE(same_animation(a, b));
    a.motion_path = MotionPath{"M 0 0 E", {{0, 0}}};
    EXPECT_TRUE(same_animation(a, b));
    a.motion_path->points[0].first = 1e-300;
    EXPECT_FALSE(same_animation(a, b));
    a = b;
    a.delay_ms = 1;
    EXPECT_FALSE(same_animation(a, b));
}

}  // namespace
}  // namespace ondrel::slides
