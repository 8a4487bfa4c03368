#include "slides/animation/timing_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "slides/animation/effect_builder.hpp"
#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

constexpr std::uint32_t timing_u32_max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) { return b > timing_u32_max - a ? timing_u32_max : a + b; }

struct SubGroup {
    std::uint32_t id = 0;
    std::uint32_t start = 0;
    std::string text;
};

struct ClickGroup {
    std::uint32_t id = 0;
    std::uint32_t end = 0;
    bool auto_start = false;
    std::vector<SubGroup> sub_groups;
};

// Click groups over the entries in the order given; `node_text(i)` makes entry i's node when it
// is placed, so ids taken there follow the group ids in document order.
template <typename NodeText>
std::string group_effect_nodes(const std::vector<const ShapeAnimation*>& animations, std::uint32_t& next_id,
                               NodeText node_text) {
    std::vector<ClickGroup> groups;
    for (std::size_t index = 0; index < animations.size(); ++index) {
        const ShapeAnimation& animation = *animations[index];
        const AnimationTrigger trigger = animation.trigger;
        const bool new_group = groups.empty() || trigger == AnimationTrigger::OnClick;
        if (new_group) {
            groups.push_back({take_node_id(next_id), 0, trigger != AnimationTrigger::OnClick, {}});
        }
        ClickGroup& group = groups.back();
        if (new_group || trigger != AnimationTrigger::WithPrevious || group.sub_groups.empty()) {
            const std::uint32_t start = new_group ? 0 : group.end;
            group.sub_groups.push_back({take_node_id(next_id), start, {}});
        }
        SubGroup& sub_group = group.sub_groups.back();
        sub_group.text += node_text(index);
        group.end = std::max(group.end,
                             add_saturating(add_saturating(animation.delay_ms, sub_group.start), animation.duration_ms));
    }
    std::string out;
    for (const ClickGroup& group : groups) {
        out += fmt::format("<p:par><p:cTn id=\"{}\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/>{}"
                           "</p:stCondLst><p:childTnLst>",
                           group.id, group.auto_start ? R"(<p:cond evt="onBegin" delay="0"><p:tn val="2"/></p:cond>)" : "");
        for (const SubGroup& sub_group : group.sub_groups) {
            out += fmt::format("<p:par><p:cTn id=\"{}\" fill=\"hold\"><p:stCondLst><p:cond delay=\"{}\"/></p:stCondLst>"
                               "<p:childTnLst>{}</p:childTnLst></p:cTn></p:par>",
                               sub_group.id, sub_group.start, sub_group.text);
        }
        out += "</p:childTnLst></p:cTn></p:par>";
    }
    return out;
}

}  // namespace

std::string build_main_sequence_groups(const std::vector<TimingEffectEntry>& effects, std::uint32_t& next_id) {
    std::vector<TimingEffectEntry> sorted = effects;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TimingEffectEntry& a, const TimingEffectEntry& b) {
        return a.animation->order < b.animation->order;
    });
    std::vector<const ShapeAnimation*> animations;
    for (const TimingEffectEntry& entry : sorted) animations.push_back(entry.animation);
    return group_effect_nodes(animations, next_id, [&](std::size_t index) {
        return build_effect_xml(*sorted[index].animation, sorted[index].shape_id, std::nullopt, next_id);
    });
}

std::string build_click_groups(const std::vector<BuiltEffectNode>& nodes, std::uint32_t& next_id) {
    std::vector<const ShapeAnimation*> animations;
    for (const BuiltEffectNode& node : nodes) animations.push_back(node.animation);
    return group_effect_nodes(animations, next_id, [&](std::size_t index) { return nodes[index].text; });
}

std::optional<std::string> build_timing_xml(const std::vector<TimingEffectEntry>& effects) {
    if (effects.empty()) return std::nullopt;
    std::uint32_t next_id = 3;
    const std::string groups = build_main_sequence_groups(effects, next_id);
    return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
           "<p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" nodeType=\"mainSeq\">"
           "<p:childTnLst>" +
           groups +
           "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl>"
           "</p:cond></p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl>"
           "</p:cond></p:nextCondLst></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
}

}  // namespace ondrel::slides
