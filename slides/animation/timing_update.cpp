#include "slides/animation/timing_update.hpp"

#include <map>

#include "slides/animation/effect_builder.hpp"
#include "slides/animation/effect_reader.hpp"
#include "slides/animation/effect_refresh.hpp"
#include "slides/animation/timing_builder.hpp"

namespace ondrel::slides {
namespace {

struct PlanEntry {
    const SlideEffect* effect = nullptr;
    std::optional<std::size_t> node;  // a kept node the effect owns; else a new effect
    std::uint32_t shape_id = 0;
};

std::string node_text(std::string_view kept, const ByteRange& range) {
    return std::string(kept.substr(range.start, range.end - range.start));
}

// A complete timing over the entries in plan order: order zero keeps that order through the
// builder's sort. The generated tree numbers itself from 3, as a slide's counter would.
std::optional<std::string> fresh_timing(const std::vector<PlanEntry>& plan) {
    std::vector<ShapeAnimation> animations;
    animations.reserve(plan.size());
    std::vector<TimingEffectEntry> entries;
    for (const PlanEntry& entry : plan) {
        animations.push_back(entry.effect->animation);
        animations.back().order = 0;
    }
    for (std::size_t index = 0; index < plan.size(); ++index) entries.push_back({plan[index].shape_id, &animations[index]});
    return build_timing_xml(entries);
}

}  // namespace

std::optional<std::uint32_t> WrittenShapeIds::written(std::uint32_t old_id) const {
    if (const auto mapped = renumbered.find(old_id); mapped != renumbered.end()) return mapped->second;
    if (unchanged.contains(old_id)) return old_id;
    return std::nullopt;
}

KeptEffectNodes KeptEffectNodes::scan(std::string_view timing) {
    KeptEffectNodes scanned;
    scanned.nodes = find_effect_pars(timing);
    for (const ByteRange& node : scanned.nodes) {
        scanned.info.push_back(parse_effect_par(timing.substr(node.start, node.end - node.start)));
    }
    scanned.interactive = find_interactive_sequences(timing);
    return scanned;
}

bool KeptEffectNodes::is_interactive(std::size_t index) const {
    const ByteRange& node = nodes[index];
    for (const ByteRange& range : interactive) {
        if (node.start >= range.start && node.end <= range.end) return true;
    }
    return false;
}

std::optional<std::string> update_kept_timing(std::optional<std::string_view> kept, const std::vector<SlideEffect>& effects,
                                              const WrittenShapeIds& ids, const KeptEffectNodes& scanned,
                                              TimingEdits edits, std::uint32_t& next_id) {
    const std::string_view text = kept.value_or(std::string_view());
    std::map<std::uint32_t, std::size_t> node_by_id;
    for (std::size_t index = 0; index < scanned.nodes.size(); ++index) {
        if (scanned.is_interactive(index)) continue;
        const ByteRange& node = scanned.nodes[index];
        if (const auto id = effect_ctn_id(text.substr(node.start, node.end - node.start))) node_by_id.emplace(*id, index);
    }
    std::vector<PlanEntry> plan;
    std::vector<bool> claimed(scanned.nodes.size(), false);
    for (const SlideEffect& effect : effects) {
        if (effect.interactive) continue;
        const auto shape_id = ids.written(effect.spid);
        if (!shape_id) continue;
        PlanEntry entry{&effect, std::nullopt, *shape_id};
        if (effect.ctn_id) {
            if (const auto found = node_by_id.find(*effect.ctn_id); found != node_by_id.end() && !claimed[found->second]) {
                claimed[found->second] = true;
                entry.node = found->second;
            }
        }
        plan.push_back(entry);
    }
    if (!kept) {
        return fresh_timing(plan);
    }

    bool kept_order = true;
    bool triggers_kept = true;
    bool new_last = true;
    bool any_kept = false;
    bool seen_new = false;
    std::optional<std::size_t> previous;
    for (const PlanEntry& entry : plan) {
        if (!entry.node) {
            seen_new = true;
            continue;
        }
        any_kept = true;
        if (seen_new) new_last = false;
        if (previous && *entry.node <= *previous) kept_order = false;
        previous = entry.node;
        const EffectNodeInfo& info = scanned.info[*entry.node];
        if (!info || info->second.trigger != entry.effect->animation.trigger) triggers_kept = false;
    }
    const bool has_main = text.find(R"(nodeType="mainSeq")") != std::string_view::npos;
    const auto node_of = [&](std::size_t index) { return node_text(text, scanned.nodes[index]); };

    if (kept_order && triggers_kept && new_last && (has_main || !any_kept)) {
        for (std::size_t index = 0; index < scanned.nodes.size(); ++index) {
            if (!claimed[index] && !scanned.is_interactive(index)) {
                edits[scanned.nodes[index].start] = {scanned.nodes[index].end, std::nullopt};
            }
        }
        std::vector<ShapeAnimation> added_animations;
        added_animations.reserve(plan.size());
        std::vector<std::uint32_t> added_shapes;
        for (const PlanEntry& entry : plan) {
            if (entry.node) {
                const ByteRange& range = scanned.nodes[*entry.node];
                if (auto refreshed = refresh_effect_node(node_of(*entry.node), scanned.info[*entry.node],
                                                         entry.effect->animation, ids.renumbered, next_id)) {
                    edits[range.start] = {range.end, std::move(refreshed)};
                }
                continue;
            }
            added_animations.push_back(entry.effect->animation);
            added_animations.back().order = 0;
            added_shapes.push_back(entry.shape_id);
        }
        std::vector<TimingEffectEntry> added;
        for (std::size_t index = 0; index < added_shapes.size(); ++index) {
            added.push_back({added_shapes[index], &added_animations[index]});
        }
        return apply_timing_edits(text, std::move(edits), added, next_id, ids.renumbered);
    }

    // Rebuild: every node text first, then the groups around them.
    std::vector<BuiltEffectNode> built;
    for (const PlanEntry& entry : plan) {
        std::string node;
        if (entry.node) {
            node = refresh_effect_node(node_of(*entry.node), scanned.info[*entry.node], entry.effect->animation,
                                       ids.renumbered, next_id)
                       .value_or(rewrite_shape_ids(node_of(*entry.node), ids.renumbered));
        } else {
            node = build_effect_xml(entry.effect->animation, entry.shape_id, std::nullopt, next_id);
        }
        built.push_back({&entry.effect->animation, std::move(node)});
    }
    const std::string content = build_click_groups(built, next_id);
    const std::size_t marker = text.find(R"(nodeType="mainSeq")");
    const std::size_t list = marker == std::string_view::npos ? marker : text.find("<p:childTnLst>", marker);
    const auto list_end = find_child_list_end(text, R"(nodeType="mainSeq")");
    if (list != std::string_view::npos && list_end) {
        const std::size_t content_start = list + 14;
        edits.erase(edits.lower_bound(content_start), edits.lower_bound(*list_end));
        edits[content_start] = {*list_end, content};
        auto result = apply_timing_edits(text, std::move(edits), {}, next_id, ids.renumbered);
        // The rebuild removes no nodes of its own, so the build list is pruned here as well.
        if (result) return prune_build_list(std::move(*result));
        return result;
    }
    auto applied = apply_timing_edits(text, std::move(edits), {}, next_id, ids.renumbered);
    if (!applied || content.empty()) return applied;
    if (auto inserted = insert_into_main_sequence(*applied, content, next_id)) return prune_build_list(std::move(*inserted));
    return std::nullopt;
}

}  // namespace ondrel::slides
