#include "slides/animation/effect_refresh.hpp"

#include "slides/animation/effect_builder.hpp"
#include "slides/animation/effect_reader.hpp"
#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

std::string_view node_type_name(AnimationTrigger trigger) {
    switch (trigger) {
        case AnimationTrigger::AfterPrevious:
            return "afterEffect";
        case AnimationTrigger::WithPrevious:
            return "withEffect";
        case AnimationTrigger::OnClick:
            break;
    }
    return "clickEffect";
}

bool same_path(const std::optional<MotionPath>& a, const std::optional<MotionPath>& b) {
    ShapeAnimation left;
    ShapeAnimation right;
    left.motion_path = a;
    right.motion_path = b;
    return same_animation(left, right);
}

// Replaces the value range of the first ` name="` of `text` at or after `from`.
bool replace_value(std::string& text, std::size_t from, std::string_view name, std::string_view value) {
    const auto range = find_attribute_value(std::string_view(text).substr(from), name);
    if (!range) return false;
    text.replace(from + range->first, range->second - range->first, value);
    return true;
}

}  // namespace

std::optional<std::string> retime_effect_node(std::string_view node, const ShapeAnimation& old,
                                              const ShapeAnimation& updated) {
    if (old.kind != updated.kind || old.category != updated.category || !same_path(old.motion_path, updated.motion_path)) {
        return std::nullopt;
    }
    const std::size_t preset = node.find("presetID=\"");
    if (preset == std::string_view::npos) return std::nullopt;
    const std::size_t lt = node.rfind('<', preset);
    const std::size_t gt = node.find('>', preset);
    if (lt == std::string_view::npos || gt == std::string_view::npos) return std::nullopt;
    std::string tag(node.substr(lt, gt - lt));
    const std::string_view type = node_type_name(updated.trigger);
    if (!replace_value(tag, 0, "nodeType", type)) {
        tag += " nodeType=\"";
        tag.append(type);
        tag += '"';
    }
    std::string rest(node.substr(gt));
    if (old.delay_ms != updated.delay_ms && !replace_value(rest, 0, "delay", std::to_string(updated.delay_ms))) {
        return std::nullopt;
    }
    if (old.duration_ms != updated.duration_ms) {
        const std::string from = " dur=\"" + std::to_string(old.duration_ms) + "\"";
        const std::string to = " dur=\"" + std::to_string(updated.duration_ms) + "\"";
        std::string retimed;
        std::size_t copied = 0;
        for (std::size_t at = rest.find(from); at != std::string::npos; at = rest.find(from, at + from.size())) {
            retimed.append(rest, copied, at - copied);
            retimed += to;
            copied = at + from.size();
        }
        retimed.append(rest, copied);
        rest = std::move(retimed);
    }
    std::string candidate(node.substr(0, lt));
    candidate += tag;
    candidate += rest;
    const auto read_back = parse_effect_par(candidate);
    if (!read_back || !same_animation(read_back->second, updated)) return std::nullopt;
    return candidate;
}

std::optional<std::string> refresh_effect_node(std::string_view node,
                                               const std::optional<std::pair<std::uint32_t, ShapeAnimation>>& info,
                                               const ShapeAnimation& wanted, const RenumberedIds& renumbered,
                                               std::uint32_t& next_id, std::optional<std::uint32_t> regenerated_spid) {
    if (!info || same_animation(info->second, wanted)) return std::nullopt;
    std::uint32_t shape_id = info->first;
    if (const auto mapped = renumbered.find(shape_id); mapped != renumbered.end()) shape_id = mapped->second;
    if (const auto retimed = retime_effect_node(node, info->second, wanted)) {
        return rewrite_shape_ids(*retimed, renumbered);
    }
    const std::size_t head_end = node.find("<p:childTnLst>");
    const auto group_id = attr_u32(node.substr(0, head_end), "grpId");
    return build_effect_xml(wanted, regenerated_spid.value_or(shape_id), group_id, next_id);
}

}  // namespace ondrel::slides
