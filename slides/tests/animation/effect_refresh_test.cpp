// Kept effect nodes brought in line with a changed model effect: retimed in place where the
// change is only trigger, delay or duration, regenerated with their build group otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "slides/animation/effect_reader.hpp"
#include "slides/animation/effect_refresh.hpp"

namespace ondrel::slides {
namespace {

// A fade on shape 4 with a full-length behaviour (500) and a shorter one (250).
std::string kept_node(std::string_view head = R"( grpId="3" nodeType="clickEffect")",
                      std::string_view condition = R"(<p:cond delay="0"/>)") {
    return R"(<p:par><p:cTn id="8" presetID="10" presetClass="entr" presetSubtype="0" fill="hold")" + std::string(head) +
           "><p:stCondLst>" + std::string(condition) +
           R"(</p:stCondLst><p:childTnLst><p:set><p:cBhvr><p:cTn id="9" dur="1" fill="hold"><p:stCondLst><p:cond delay="0"/>)"
           R"(</p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid="4"/></p:tgtEl><p:attrNameLst><p:attrName>style.visibility)"
           R"(</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal val="visible"/></p:to></p:set>)"
           R"(<p:animEffect transition="in" filter="fade"><p:cBhvr><p:cTn id="10" dur="500"/><p:tgtEl><p:spTgt spid="4"/>)"
           R"(</p:tgtEl></p:cBhvr></p:animEffect><p:animEffect transition="in" filter="fade"><p:cBhvr><p:cTn id="11" dur="250"/>)"
           R"(<p:tgtEl><p:spTgt spid="4"/></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>)";
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(EffectRefresh, RetimedInPlaceOrRegenerated) {
    using T = AnimationTrigger;
    struct Case {
        std::string what;
        std::string node;
        std::function<void(ShapeAnimation&)> change;
        RenumberedIds renumbered;
        std::optional<std::string> expected;  // "regenerated": a fresh node
    };
    const std::string regenerated = "regenerated";
    const std::vector<Case> cases = {
        {"order only", kept_node(), [](ShapeAnimation& a) { a.order = 7; }, {}, std::nullopt},
        {"trigger only", kept_node(), [](ShapeAnimation& a) { a.trigger = T::AfterPrevious; }, {},
         replaced(kept_node(), "clickEffect", "afterEffect")},
        {"trigger on a tag without node type", kept_node(R"( grpId="3")"), [](ShapeAnimation& a) { a.trigger = T::WithPrevious; },
         {}, replaced(kept_node(R"( grpId="3")"), R"(fill="hold" grpId="3")", R"(fill="hold" grpId="3" nodeType="withEffect")")},
        {"delay only", kept_node(), [](ShapeAnimation& a) { a.delay_ms = 500; }, {},
         replaced(kept_node(), R"(<p:cond delay="0"/>)", R"(<p:cond delay="500"/>)")},
        {"delay with no delay attribute", kept_node(R"( grpId="3" nodeType="clickEffect")", R"(<p:cond evt="onBegin"/>)"),
         [](ShapeAnimation& a) { a.delay_ms = 500; }, {}, regenerated},
        {"duration only", kept_node(), [](ShapeAnimation& a) { a.duration_ms = 1000; }, {},
         replaced(kept_node(), R"(dur="500")", R"(dur="1000")")},
        {"kind changed", kept_node(), [](ShapeAnimation& a) { a.kind = AnimationKind::Fly; }, {}, regenerated},
        {"retimed node of a renumbered shape", kept_node(), [](ShapeAnimation& a) { a.delay_ms = 20; }, {{4, 12}},
         replaced_all(replaced(kept_node(), R"(<p:cond delay="0"/>)", R"(<p:cond delay="20"/>)"), R"(spid="4")",
                      R"(spid="12")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto info = parse_effect_par(c.node);
        ASSERT_TRUE(info.has_value());
        ShapeAnimation wanted = info->second;
        c.change(wanted);
        std::uint32_t next_id = 40;
        const auto refreshed = refresh_effect_node(c.node, info, wanted, c.renumbered, next_id);
        if (c.expected != regenerated) {
            EXPECT_EQ(refreshed, c.expected);
            EXPECT_EQ(next_id, 40u);
            continue;
        }
        ASSERT_TRUE(refreshed.has_value());
        EXPECT_EQ(refreshed->rfind(R"(<p:par><p:cTn id="40")", 0), 0u) << *refreshed;
        EXPECT_NE(refreshed->find(R"(grpId="3")"), std::string::npos);
        const auto read_back = parse_effect_par(*refreshed);
        ASSERT_TRUE(read_back.has_value());
        EXPECT_TRUE(same_animation(read_back->second, wanted));
        EXPECT_EQ(read_back->first, 4u);
        EXPECT_GT(next_id, 40u);
    }
}

TEST(EffectRefresh, RegeneratedNodeKeepsOrLacksItsGroupAndTakesTheWrittenShape) {
    const std::string without_group = kept_node(R"( nodeType="clickEffect")");
    const auto info = parse_effect_par(without_group);
    ASSERT_TRUE(info.has_value());
    ShapeAnimation fly = info->second;
    fly.kind = AnimationKind::Fly;
    std::uint32_t next_id = 3;
    const auto plain = refresh_effect_node(without_group, info, fly, {{4, 6}}, next_id);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->find("grpId"), std::string::npos);
    EXPECT_EQ(parse_effect_par(*plain)->first, 6u);
    const auto aimed = refresh_effect_node(without_group, info, fly, {{4, 6}}, next_id, 9);
    ASSERT_TRUE(aimed.has_value());
    EXPECT_EQ(parse_effect_par(*aimed)->first, 9u);
    EXPECT_EQ(refresh_effect_node(without_group, std::nullopt, fly, {}, next_id), std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides
