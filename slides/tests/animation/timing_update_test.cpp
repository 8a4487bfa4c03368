// A kept slide timing following the model's effects: edited in place while the model keeps the
// kept order and triggers, rebuilt around the kept nodes otherwise, built fresh without one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "slides/animation/effect_reader.hpp"
#include "slides/animation/timing_update.hpp"

namespace ondrel::slides {
namespace {

std::string fade_node(int id, int spid) {
    return R"(<p:par><p:cTn id=")" + std::to_string(id) +
           R"(" presetID="10" presetClass="entr" presetSubtype="0" fill="hold" grpId="0" nodeType="clickEffect">)"
           R"(<p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:animEffect transition="in" filter="fade">)"
           R"(<p:cBhvr><p:cTn id=")" + std::to_string(id + 1) + R"(" dur="500"/><p:tgtEl><p:spTgt spid=")" +
           std::to_string(spid) + R"("/></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>)";
}

std::string in_click_group(int id, const std::string& node) {
    return R"(<p:par><p:cTn id=")" + std::to_string(id) +
           R"(" fill="hold"><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst><p:childTnLst><p:par><p:cTn id=")" +
           std::to_string(id + 1) + R"(" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>)" + node +
           "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
}

// Three click effects (node ids 10, 20, 30 on shapes 4, 5, 6) and an interactive one (40 on 6,
// started by a click on 9), with their build list.
const std::string kept =
    R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>)"
    R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>)" +
    in_click_group(12, fade_node(10, 4)) + in_click_group(22, fade_node(20, 5)) + in_click_group(32, fade_node(30, 6)) +
    R"(</p:childTnLst></p:cTn></p:seq><p:seq concurrent="1" nextAc="seek"><p:cTn id="50" restart="whenNotActive" )"
    R"(fill="hold" evtFilter="cancelBubble" nodeType="interactiveSeq"><p:stCondLst><p:cond evt="onClick" delay="0">)"
    R"(<p:tgtEl><p:spTgt spid="9"/></p:tgtEl></p:cond></p:stCondLst><p:childTnLst>)" +
    in_click_group(42, fade_node(40, 6)) +
    R"(</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst>)"
    R"(<p:bldP spid="4" grpId="0"/><p:bldP spid="5" grpId="0"/><p:bldP spid="6" grpId="0"/></p:bldLst></p:timing>)";

std::vector<std::uint32_t> effect_spids(std::string_view timing) {
    std::vector<std::uint32_t> spids;
    for (const auto& [spid, animation] : read_shape_animations(timing)) spids.push_back(spid);
    return spids;
}

std::vector<SlideEffect> main_effects() {
    std::vector<SlideEffect> effects = read_slide_effects(kept);
    std::erase_if(effects, [](const SlideEffect& effect) { return effect.interactive; });
    return effects;
}

SlideEffect new_effect(std::uint32_t spid) {
    SlideEffect effect;
    effect.spid = spid;
    return effect;
}

TEST(TimingUpdate, InPlaceOrRebuiltAsTheModelChanged) {
    const WrittenShapeIds ids{.renumbered = {}, .unchanged = {4, 5, 6, 7, 9}};
    struct Case {
        std::string what;
        std::function<void(std::vector<SlideEffect>&)> change;
        std::vector<std::uint32_t> spids;  // effect targets in document order, interactive last
        bool third_node_kept;              // the node of shape 6 is still there byte for byte
        bool build_entry_of_5;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](std::vector<SlideEffect>&) {}, {4, 5, 6, 6}, true, true},
        {"deleted", [](std::vector<SlideEffect>& e) { e.erase(e.begin() + 1); }, {4, 6, 6}, true, false},
        {"appended", [](std::vector<SlideEffect>& e) { e.push_back(new_effect(7)); }, {4, 5, 6, 7, 6}, true, true},
        {"inserted before", [](std::vector<SlideEffect>& e) { e.insert(e.begin(), new_effect(7)); }, {7, 4, 5, 6, 6},
         true, true},
        {"swapped", [](std::vector<SlideEffect>& e) { std::swap(e[0], e[1]); }, {5, 4, 6, 6}, true, true},
        {"deleted and swapped",
         [](std::vector<SlideEffect>& e) {
             e.erase(e.begin() + 1);
             std::swap(e[0], e[1]);
         },
         {6, 4, 6}, true, false},
        {"trigger changed",
         [](std::vector<SlideEffect>& e) { e[1].animation.trigger = AnimationTrigger::WithPrevious; }, {4, 5, 6, 6},
         true, true},
        {"one node id twice",
         [](std::vector<SlideEffect>& e) {
             SlideEffect twice = e[0];
             twice.spid = 7;
             e.push_back(twice);
         },
         {4, 5, 6, 7, 6}, true, true},
        {"an interactive node id is no main-sequence node",
         [](std::vector<SlideEffect>& e) {
             SlideEffect moved = new_effect(7);
             moved.ctn_id = 40;
             e.push_back(moved);
         },
         {4, 5, 6, 7, 6}, true, true},
        {"shape not written", [](std::vector<SlideEffect>& e) { e[1].spid = 8; }, {4, 6, 6}, true, false},
    };
    const KeptEffectNodes scanned = KeptEffectNodes::scan(kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SlideEffect> effects = main_effects();
        c.change(effects);
        std::uint32_t next_id = 51;
        const auto result = update_kept_timing(kept, effects, ids, scanned, {}, next_id);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(effect_spids(*result), c.spids);
        EXPECT_EQ(result->find(fade_node(30, 6)) != std::string::npos, c.third_node_kept);
        EXPECT_EQ(result->find(R"(<p:bldP spid="5")") != std::string::npos, c.build_entry_of_5);
        EXPECT_NE(result->find(in_click_group(42, fade_node(40, 6))), std::string::npos);
        if (c.what == "unchanged") {
            EXPECT_EQ(*result, kept);
        }
    }
}

TEST(TimingUpdate, InPlaceEditsTouchOnlyTheirNode) {
    const WrittenShapeIds ids{.renumbered = {{5, 15}}, .unchanged = {4, 6, 9}};
    std::vector<SlideEffect> effects = main_effects();
    effects[0].animation.duration_ms = 1000;
    std::uint32_t next_id = 51;
    const auto result = update_kept_timing(kept, effects, ids, KeptEffectNodes::scan(kept), {}, next_id);
    ASSERT_TRUE(result.has_value());
    std::string expected = kept;
    expected.replace(expected.find(R"(dur="500")"), 9, R"(dur="1000")");
    for (std::size_t at = expected.find(R"(spid="5")"); at != std::string::npos; at = expected.find(R"(spid="5")", at)) {
        expected.replace(at, 8, R"(spid="15")");
    }
    EXPECT_EQ(*result, expected);
}

TEST(TimingUpdate, WithoutKeptTimingBuiltInListOrder) {
    const WrittenShapeIds ids{.renumbered = {}, .unchanged = {4, 5}};
    std::uint32_t next_id = 3;
    EXPECT_EQ(update_kept_timing(std::nullopt, {}, ids, {}, {}, next_id), std::nullopt);
    std::vector<SlideEffect> effects = {new_effect(5), new_effect(4), new_effect(8)};
    effects[0].animation.order = 9;
    EXPECT_EQ(update_kept_timing(std::nullopt, {effects[2]}, ids, {}, {}, next_id), std::nullopt);
    const auto fresh = update_kept_timing(std::nullopt, effects, ids, {}, {}, next_id);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(effect_spids(*fresh), (std::vector<std::uint32_t>{5, 4}));
    EXPECT_EQ(fresh->find("<p:bldLst>"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::slides
