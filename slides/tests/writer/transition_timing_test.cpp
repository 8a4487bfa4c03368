// Transition and timing of a written slide.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/fidelity.hpp"
#include "slides/animation/effect_reader.hpp"
#include "slides/animation/media_timing.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/writer/transition_timing.hpp"

namespace ondrel::slides {
namespace {

std::string effect_node(int id, int spid) {
    return "<p:par><p:cTn id=\"" + std::to_string(id) +
           R"(" presetID="10" presetClass="entr" grpId="0" nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/>)"
           R"(</p:stCondLst><p:childTnLst><p:animEffect transition="in" filter="fade"><p:cBhvr><p:cTn id=")" +
           std::to_string(id + 1) + R"(" dur="500"/><p:tgtEl><p:spTgt spid=")" + std::to_string(spid) +
           R"("/></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>)";
}

std::string kept_with(const std::string& effects, const std::string& build) {
    return R"(<p:timing><p:tnLst><p:par><p:cTn id="1" nodeType="tmRoot"><p:childTnLst><p:seq concurrent="1">)"
           R"(<p:cTn id="2" nodeType="mainSeq"><p:childTnLst><p:par><p:cTn id="3"><p:childTnLst>)" +
           effects + "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par>"
           "</p:tnLst>" + build + "</p:timing>";
}

const std::string kept_timing = kept_with(effect_node(10, 4) + effect_node(20, 5),
                                          R"(<p:bldLst><p:bldP spid=" 4 " grpId="0"/><p:bldP spid="5" grpId="0"/></p:bldLst>)");

TEST(WriterSlideTiming, KeptTimingFollowsTheWrittenShapes) {
    struct Case {
        std::string what;
        ShapeIdMap remap;
        std::set<std::uint32_t> written;
        std::string timing;
    };
    std::string renumbered = kept_timing;
    renumbered.replace(renumbered.find(R"(spid="4")"), 8, R"(spid="9")");
    const std::vector<Case> cases = {
        {"untouched", {{4, 4}, {5, 5}}, {4, 5}, kept_timing},
        // A value that does not read as a number is left alone.
        {"renumbered", {{4, 9}, {5, 5}}, {9, 5}, renumbered},
        {"a shape that was not written", {{4, 4}}, {4},
         // Build entries are matched as written: " 4 " names no animated shape any more.
         kept_with(effect_node(10, 4), "")},
        // Nothing renumbered and no shape from the file: the kept text has nothing to follow.
        {"no shape written", {}, {}, kept_timing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slide slide;
        slide.timing_xml = kept_timing;
        FidelityScope scope;
        std::string out;
        ShapeTreeIds ids{.text_shapes = {}, .media_shapes = {}, .id_remap = c.remap, .reserved_ids = {}};
        const auto animations = read_shape_animations(kept_timing);
        for (const auto& [old_id, new_id] : c.remap) {
            const auto own = std::find_if(animations.begin(), animations.end(), [&](const auto& p) { return p.first == old_id; });
            ids.text_shapes.push_back({old_id, own == animations.end() ? nullptr : &own->second, new_id});
        }
        write_transition_and_timing(out, slide, ids, c.written);
        EXPECT_EQ(out, c.timing);
        EXPECT_TRUE(scope.take_fidelity_report().empty());
    }
}

// Interactive effects added in the model land in their trigger's sequence, new ones after the
// main sequence with their groups started at once and the sequence numbered after its groups.
TEST(WriterSlideTiming, NewInteractiveEffectsGetTheirSequence) {
    Slide slide;
    slide.timing_xml = kept_timing;
    slide.effects = read_slide_effects(kept_timing);
    SlideEffect clicked;
    clicked.spid = 5;
    clicked.interactive = true;
    clicked.trigger_spid = 4;
    slide.effects.push_back(clicked);
    ShapeTreeIds ids{.text_shapes = {}, .media_shapes = {}, .id_remap = {{4, 4}, {5, 5}}, .reserved_ids = {}};
    FidelityScope scope;
    std::string out;
    write_transition_and_timing(out, slide, ids, {4, 5});
    const std::size_t sequence = out.find(R"(nodeType="interactiveSeq")");
    ASSERT_NE(sequence, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, out.find(R"(<p:seq concurrent="1" nextAc="seek">)")), kept_timing.substr(0, kept_timing.find("</p:childTnLst></p:cTn></p:par></p:tnLst>")));
    EXPECT_EQ(out.find(R"(delay="indefinite")", sequence), std::string::npos);
    const auto effects = read_slide_effects(out);
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_TRUE(effects[2].interactive);
    EXPECT_EQ(effects[2].trigger_spid, 4u);
    const std::size_t sequence_tag = out.rfind(R"(<p:cTn id=")", sequence);
    EXPECT_EQ(out.substr(sequence_tag, out.find(' ', sequence_tag + 7) - sequence_tag),
              R"(<p:cTn id=")" + std::to_string(max_ctn_id(out)) + "\"");

    // A second effect for the same trigger joins that sequence as its last click group.
    slide.timing_xml = out;
    slide.effects = read_slide_effects(out);
    clicked.spid = 4;
    slide.effects.push_back(clicked);
    std::string again;
    write_transition_and_timing(again, slide, ids, {4, 5});
    EXPECT_EQ(again.find(R"(nodeType="interactiveSeq")"), again.rfind(R"(nodeType="interactiveSeq")"));
    const auto both = read_slide_effects(again);
    ASSERT_EQ(both.size(), 4u);
    EXPECT_EQ(both[3].spid, 4u);
    EXPECT_TRUE(both[3].interactive);
    EXPECT_NE(again.find(R"(delay="indefinite")", again.find(R"(nodeType="interactiveSeq")")), std::string::npos);
    EXPECT_TRUE(scope.take_fidelity_report().empty());
}

// A kept timing whose edit cannot be completed is rebuilt from the model with a warning instead
// of vanishing; a slide whose last effect went keeps no timing and no warning.
TEST(WriterSlideTiming, RebuiltWhenTheKeptTimingCannotBeEdited) {
    const std::string rootless = R"(<p:timing><p:tnLst><p:seq><p:cTn id="2"/></p:seq></p:tnLst></p:timing>)";
    Slide slide;
    slide.timing_xml = rootless;
    SlideEffect added;
    added.spid = 4;
    slide.effects = {added};
    ShapeTreeIds ids{.text_shapes = {}, .media_shapes = {}, .id_remap = {{4, 4}}, .reserved_ids = {}};
    FidelityScope scope;
    std::string out;
    write_transition_and_timing(out, slide, ids, {4});
    ASSERT_EQ(read_slide_effects(out).size(), 1u) << out;
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "pptx_animacoes_reconstruidas");

    slide.timing_xml = kept_with(effect_node(10, 4), "");
    slide.effects.clear();
    slide.timeline_cleared = true;
    out.clear();
    write_transition_and_timing(out, slide, ids, {4});
    EXPECT_EQ(out, "");
    EXPECT_TRUE(scope.take_fidelity_report().empty());
}

// Media shapes bring their playback nodes into the slide's timing, after the effects.
TEST(WriterSlideTiming, MediaPlaybackJoinsTheTiming) {
    const MediaOptions playing{.autoplay = true, .loop_playback = true, .hide_when_stopped = false};
    Slide slide;
    ShapeTreeIds ids;
    ids.media_shapes = {{.id = 7, .options = playing, .kind = MediaKind::Video, .is_new = true}};
    std::string out;
    write_transition_and_timing(out, slide, ids, {7});
    EXPECT_EQ(read_media_options(out, 7), playing);

    slide.timing_xml = kept_timing;
    ids.id_remap = {{4, 4}, {5, 5}};
    const auto animations = read_shape_animations(kept_timing);
    ids.text_shapes = {{4, &animations[0].second, 4}, {5, &animations[1].second, 5}};
    out.clear();
    write_transition_and_timing(out, slide, ids, {4, 5, 7});
    EXPECT_EQ(read_media_options(out, 7), playing);
    EXPECT_EQ(read_shape_animations(out).size(), 4u);  // the two kept effects, the play and the pause call
}

TEST(WriterSlideTransition, KeptMarkupWhenUnchanged) {
    const std::string markup = R"(<p:transition spd="slow"><p:cut/></p:transition>)";
    Slide slide;
    slide.transition_xml = markup;
    std::string out;
    write_transition_and_timing(out, slide, {}, {});
    EXPECT_EQ(out, markup);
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
