#include "slides/writer/transition_timing.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "core/fidelity.hpp"
#include "slides/animation/effect_reader.hpp"
#include "slides/animation/effect_refresh.hpp"
#include "slides/animation/media_timing.hpp"
#include "slides/animation/timing_builder.hpp"
#include "slides/animation/timing_edits.hpp"
#include "slides/animation/timing_update.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/writer/transition_writer.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view timing_rebuilt_code = "pptx_animacoes_reconstruidas";
constexpr std::string_view timing_rebuilt_message =
    "As animações deste slide foram refeitas a partir do modelo; detalhes que o editor não guarda se perderam.";
constexpr std::string_view interactive_marker = R"(nodeType="interactiveSeq")";
constexpr std::string_view timing_skeleton =
    R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>)"
    R"(</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>)";

std::uint32_t id_above(std::uint32_t id) { return id == 4294967295u ? id : id + 1; }

WrittenShapeIds written_shape_ids(const ShapeTreeIds& ids, const std::set<std::uint32_t>& written_ids) {
    WrittenShapeIds out;
    for (const auto& [old_id, new_id] : ids.id_remap) {
        if (old_id != new_id) out.renumbered.emplace(old_id, new_id);
    }
    // Markup written verbatim keeps its ids without passing through the remap.
    for (const std::uint32_t id : written_ids) {
        if (!out.renumbered.contains(id)) out.unchanged.insert(id);
    }
    return out;
}

bool effect_list_changed(const Slide& slide) {
    if (slide.effects.empty() && !slide.timeline_cleared) return false;
    const std::vector<SlideEffect> kept = read_slide_effects(slide.timing_xml.value_or(std::string()));
    if (kept.size() != slide.effects.size()) return true;
    for (std::size_t index = 0; index < kept.size(); ++index) {
        const SlideEffect& a = kept[index];
        const SlideEffect& b = slide.effects[index];
        if (a.spid != b.spid || a.ctn_id != b.ctn_id || a.interactive != b.interactive || a.trigger_spid != b.trigger_spid ||
            !same_animation(a.animation, b.animation)) {
            return true;
        }
    }
    return false;
}

std::string_view slice(std::string_view text, const ByteRange& range) {
    return text.substr(range.start, range.end - range.start);
}

struct InteractiveItem {
    std::uint32_t trigger = 0;
    std::uint32_t shape_id = 0;
    const ShapeAnimation* animation = nullptr;
};

// The first interactive sequence of the text started by a click on `trigger`.
std::optional<ByteRange> sequence_of_trigger(std::string_view text, std::uint32_t trigger) {
    for (const ByteRange& range : find_interactive_sequences(text)) {
        const std::string_view sequence = slice(text, range);
        const std::size_t marker = sequence.find(interactive_marker);
        if (marker == std::string_view::npos) continue;
        const std::size_t open = sequence.find("<p:stCondLst>", marker);
        if (open == std::string_view::npos) continue;
        const std::size_t close = sequence.find("</p:stCondLst>", open);
        if (close == std::string_view::npos) continue;
        const std::size_t click = sequence.substr(open, close - open).find(R"(evt="onClick")");
        if (click == std::string_view::npos) continue;
        if (attr_u32(sequence.substr(open + click), "spid") == trigger) return range;
    }
    return std::nullopt;
}

// New interactive effects placed in their trigger's sequence, or in a new one at the end of the
// root list; absent when the timing has no root list to hold it.
std::optional<std::string> add_interactive_items(std::string text, const std::vector<InteractiveItem>& items,
                                                 std::uint32_t& next_id) {
    std::vector<std::uint32_t> triggers;
    for (const InteractiveItem& item : items) {
        if (std::find(triggers.begin(), triggers.end(), item.trigger) == triggers.end()) triggers.push_back(item.trigger);
    }
    for (const std::uint32_t trigger : triggers) {
        std::vector<ShapeAnimation> animations;
        for (const InteractiveItem& item : items) {
            if (item.trigger == trigger) animations.push_back(*item.animation);
        }
        std::vector<TimingEffectEntry> entries;
        std::size_t at = 0;
        for (ShapeAnimation& animation : animations) animation.order = 0;
        for (const InteractiveItem& item : items) {
            if (item.trigger == trigger) entries.push_back({item.shape_id, &animations[at++]});
        }
        std::string groups = build_main_sequence_groups(entries, next_id);
        if (const auto sequence = sequence_of_trigger(text, trigger)) {
            if (const auto end = find_child_list_end(slice(text, *sequence), interactive_marker)) {
                text.insert(sequence->start + *end, groups);
                continue;
            }
        }
        constexpr std::string_view waiting = R"(<p:cond delay="indefinite"/>)";
        for (std::size_t found = groups.find(waiting); found != std::string::npos; found = groups.find(waiting, found)) {
            groups.replace(found, waiting.size(), R"(<p:cond delay="0"/>)");
        }
        const std::string id = std::to_string(take_node_id(next_id));
        const std::string spid = std::to_string(trigger);
        const std::string condition =
            R"(<p:cond evt="onClick" delay="0"><p:tgtEl><p:spTgt spid=")" + spid + R"("/></p:tgtEl></p:cond>)";
        const std::string sequence = R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id=")" + id +
                                     R"(" restart="whenNotActive" fill="hold" evtFilter="cancelBubble" nodeType="interactiveSeq">)"
                                     "<p:stCondLst>" + condition +
                                     R"(</p:stCondLst><p:endSync evt="end" delay="0"><p:rtn val="all"/></p:endSync><p:childTnLst>)" +
                                     groups + "</p:childTnLst></p:cTn><p:nextCondLst>" + condition +
                                     "</p:nextCondLst></p:seq>";
        const auto root_end = find_child_list_end(text, R"(nodeType="tmRoot")");
        if (!root_end) return std::nullopt;
        text.insert(*root_end, sequence);
    }
    return text;
}

// The timing after a change of the effect list: interactive effects matched to their kept nodes
// by node id and trigger, the main sequence by the model, new interactive sequences added.
std::optional<std::string> timing_from_effects(const Slide& slide, const WrittenShapeIds& ids) {
    const std::optional<std::string_view> kept =
        slide.timing_xml ? std::optional<std::string_view>(*slide.timing_xml) : std::nullopt;
    const std::string_view text = kept.value_or(std::string_view());
    const KeptEffectNodes scanned = KeptEffectNodes::scan(text);
    std::uint32_t next_id = kept ? id_above(max_ctn_id(text)) : 3;

    std::map<std::uint32_t, std::size_t> interactive_nodes;
    std::map<std::size_t, const ByteRange*> range_of_node;
    for (std::size_t index = 0; index < scanned.nodes.size(); ++index) {
        const ByteRange& node = scanned.nodes[index];
        for (const ByteRange& range : scanned.interactive) {
            if (node.start >= range.start && node.end <= range.end) {
                range_of_node.emplace(index, &range);
                break;
            }
        }
        if (!range_of_node.contains(index)) continue;
        if (const auto id = effect_ctn_id(slice(text, node))) interactive_nodes.emplace(*id, index);
    }
    TimingEdits edits;
    std::vector<bool> claimed(scanned.nodes.size(), false);
    std::vector<InteractiveItem> items;
    for (const SlideEffect& effect : slide.effects) {
        if (!effect.interactive) continue;
        const auto shape_id = ids.written(effect.spid);
        if (!shape_id) continue;
        const auto node = effect.ctn_id ? interactive_nodes.find(*effect.ctn_id) : interactive_nodes.end();
        if (node != interactive_nodes.end()) {
            const std::size_t j = node->second;
            const auto trigger = interactive_trigger_spid(slice(text, *range_of_node.at(j)));
            bool claims = false;
            if (trigger && effect.trigger_spid == trigger) {
                claims = true;
            } else if (!trigger && !effect.trigger_spid) {
                claims = true;
            } else if (trigger && !effect.trigger_spid) {
                continue;
            }
            if (claims && claimed[j]) {
                if (!effect.trigger_spid) continue;
                claims = false;
            }
            if (claims) {
                claimed[j] = true;
                const ByteRange& range = scanned.nodes[j];
                if (auto refreshed = refresh_effect_node(slice(text, range), scanned.info[j], effect.animation,
                                                         ids.renumbered, next_id)) {
                    edits[range.start] = {range.end, std::move(refreshed)};
                }
                continue;
            }
        }
        if (!effect.trigger_spid) continue;
        const auto trigger = ids.written(*effect.trigger_spid);
        if (!trigger) continue;
        items.push_back({*trigger, *shape_id, &effect.animation});
    }
    for (const auto& [index, range] : range_of_node) {
        if (!claimed[index]) edits[scanned.nodes[index].start] = {scanned.nodes[index].end, std::nullopt};
    }
    auto result = update_kept_timing(kept, slide.effects, ids, scanned, std::move(edits), next_id);
    if (items.empty()) return result;
    return add_interactive_items(result.value_or(std::string(timing_skeleton)), items, next_id);
}

// The timing when only the shapes' animations may have changed.
std::optional<std::string> timing_from_shapes(const Slide& slide, const ShapeTreeIds& tree, const WrittenShapeIds& ids) {
    std::vector<TimingEffectEntry> entries;
    bool any_source = false;
    for (const WrittenTextShape& shape : tree.text_shapes) {
        if (shape.animation) entries.push_back({shape.id, shape.animation});
        any_source = any_source || shape.source_id.has_value();
    }
    if (!slide.timing_xml) return build_timing_xml(entries);
    const std::string_view text = *slide.timing_xml;
    if (!ids.renumbered.empty() || any_source) {
        const KeptEffectNodes scanned = KeptEffectNodes::scan(text);
        std::map<std::uint32_t, std::size_t> node_of_shape;
        for (std::size_t index = 0; index < scanned.nodes.size(); ++index) {
            if (scanned.info[index]) node_of_shape.emplace(scanned.info[index]->first, index);
        }
        std::uint32_t next_id = id_above(max_ctn_id(text));
        TimingEdits edits;
        std::set<std::uint32_t> met;
        std::vector<TimingEffectEntry> added;
        for (const WrittenTextShape& shape : tree.text_shapes) {
            const auto node = shape.source_id && !met.contains(*shape.source_id) ? node_of_shape.find(*shape.source_id)
                                                                                  : node_of_shape.end();
            if (shape.source_id) met.insert(*shape.source_id);
            if (node == node_of_shape.end()) {
                if (shape.animation) added.push_back({shape.id, shape.animation});
                continue;
            }
            const ByteRange& range = scanned.nodes[node->second];
            if (!shape.animation) {
                edits[range.start] = {range.end, std::nullopt};
            } else if (auto refreshed = refresh_effect_node(slice(text, range), scanned.info[node->second], *shape.animation,
                                                            ids.renumbered, next_id, shape.id)) {
                edits[range.start] = {range.end, std::move(refreshed)};
            }
        }
        for (std::size_t index = 0; index < scanned.nodes.size(); ++index) {
            const ByteRange& range = scanned.nodes[index];
            if (scanned.info[index] && !edits.contains(range.start) && !ids.written(scanned.info[index]->first)) {
                edits[range.start] = {range.end, std::nullopt};
            }
        }
        return apply_timing_edits(text, std::move(edits), added, next_id, ids.renumbered);
    }
    if (entries.empty()) return std::string(text);
    const auto kept_pairs = read_shape_animations(text);
    const auto matches = [](const auto& pair, const TimingEffectEntry& entry) {
        return same_animation(pair.second, *entry.animation);
    };
    if (kept_pairs.size() < entries.size()) return build_timing_xml(entries);
    const bool all_kept = std::all_of(entries.begin(), entries.end(), [&](const TimingEffectEntry& entry) {
        return std::any_of(kept_pairs.begin(), kept_pairs.end(), [&](const auto& pair) {
            return pair.first == entry.shape_id && matches(pair, entry);
        });
    });
    if (all_kept) return std::string(text);
    RenumberedIds map;
    for (const TimingEffectEntry& entry : entries) {
        std::optional<std::uint32_t> old_id;
        const std::size_t order = entry.animation->order;
        if (order < kept_pairs.size() && matches(kept_pairs[order], entry)) {
            old_id = kept_pairs[order].first;
        } else {
            std::set<std::uint32_t> candidates;
            for (const auto& pair : kept_pairs) {
                if (matches(pair, entry)) candidates.insert(pair.first);
            }
            if (candidates.size() != 1) return build_timing_xml(entries);
            old_id = *candidates.begin();
        }
        const auto [mapped, inserted] = map.emplace(*old_id, entry.shape_id);
        if (!inserted && mapped->second != entry.shape_id) return build_timing_xml(entries);
    }
    return rewrite_shape_ids(text, map);
}

}  // namespace

void write_transition_and_timing(std::string& out, const Slide& slide, const ShapeTreeIds& ids,
                                 const std::set<std::uint32_t>& written_ids) {
    write_slide_transition(out, slide);
    const WrittenShapeIds shape_ids = written_shape_ids(ids, written_ids);
    const bool changed = effect_list_changed(slide);
    std::optional<std::string> timing =
        changed ? timing_from_effects(slide, shape_ids) : timing_from_shapes(slide, ids, shape_ids);
    // An edit of the kept markup that yields nothing must not silently drop the slide's
    // animations: they are built again from the model.
    if (!timing && slide.timing_xml) {
        std::optional<std::string> rebuilt;
        if (changed && !slide.effects.empty()) {
            std::uint32_t next_id = 3;
            rebuilt = update_kept_timing(std::nullopt, slide.effects, shape_ids, {}, {}, next_id);
        } else if (!changed) {
            std::vector<TimingEffectEntry> entries;
            for (const WrittenTextShape& shape : ids.text_shapes) {
                if (shape.animation) entries.push_back({shape.id, shape.animation});
            }
            rebuilt = build_timing_xml(entries);
        }
        if (rebuilt) {
            record_fidelity_warning(timing_rebuilt_code, std::string(timing_rebuilt_message));
            timing = std::move(rebuilt);
        }
    }
    std::vector<MediaTimingEntry> media;
    for (const WrittenMediaShape& shape : ids.media_shapes) {
        media.push_back({shape.id, shape.options, shape.kind == MediaKind::Audio, shape.is_new});
    }
    timing = sync_media_timing(std::move(timing), media);
    if (timing) out += *timing;
}

}  // namespace ondrel::slides
