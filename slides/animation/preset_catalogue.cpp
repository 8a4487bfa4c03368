#include "slides/animation/preset_catalogue.hpp"

#include <string_view>

#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/animation/timing_scan.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view preset_effects_jsonl =
#include "slides/animation/preset_effects.inc"
    ;

std::vector<PresetEffectEntry> parse_catalogue() {
    std::vector<PresetEffectEntry> entries;
    std::string_view rest = preset_effects_jsonl;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        // The text is ours and checked by the tests; a line that does not read is skipped rather
        // than taking the process down.
        const auto json = serde::parse_json(line);
        if (!json || !json->is_object()) continue;
        const auto kind = serde::from_json<AnimationKind>((*json)["kind"]);
        const auto category = serde::from_json<AnimationCategory>((*json)["category"]);
        const serde::Json& xml = (*json)["xml"];
        if (!kind || !category || !xml.is_string()) continue;
        entries.push_back({*kind, *category, std::string(xml.as_string())});
    }
    return entries;
}

const std::string* catalogue_text(AnimationKind kind, AnimationCategory category) {
    for (const PresetEffectEntry& entry : preset_effect_catalogue()) {
        if (entry.kind == kind && entry.category == category) return &entry.xml;
    }
    return nullptr;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void replace_first(std::string& text, std::string_view from, std::string_view to) {
    if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
}

std::size_t count_of(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// The exit form of an entrance that is one filter effect: the fade exit with the entrance's
// preset id, subtype and filter.
std::optional<std::string> filter_exit_template(AnimationKind kind) {
    const std::string* entrance = catalogue_text(kind, AnimationCategory::Entrance);
    const std::string* fade_exit = catalogue_text(AnimationKind::Fade, AnimationCategory::Exit);
    if (!entrance || !fade_exit) return std::nullopt;
    constexpr std::string_view child_list = "<p:childTnLst>";
    const std::string_view text = *entrance;
    std::string_view behaviours;
    if (const std::size_t first = text.find(child_list); first != std::string_view::npos) {
        const std::size_t from = first + child_list.size();
        const std::size_t next = text.find(child_list, from);
        behaviours = text.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
    }
    if (count_of(behaviours, "<p:animEffect ") != 1 || behaviours.find("<p:anim ") != std::string_view::npos ||
        behaviours.find("<p:animScale") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto filter = attr_str(text, "filter");
    const auto preset_id = attr_str(text, "presetID");
    const auto subtype = attr_str(text, "presetSubtype");
    if (!filter || !preset_id || !subtype) return std::nullopt;
    std::string out = *fade_exit;
    replace_first(out, "presetID=\"10\"", "presetID=\"" + std::string(*preset_id) + "\"");
    replace_first(out, "presetSubtype=\"0\"", "presetSubtype=\"" + std::string(*subtype) + "\"");
    replace_first(out, "filter=\"fade\"", "filter=\"" + std::string(*filter) + "\"");
    return out;
}

}  // namespace

const std::vector<PresetEffectEntry>& preset_effect_catalogue() {
    // A function-local static: initialised once even when several threads ask first together.
    static const std::vector<PresetEffectEntry> catalogue = parse_catalogue();
    return catalogue;
}

std::optional<std::string> preset_effect_template(AnimationKind kind, AnimationCategory category) {
    if (const std::string* own = catalogue_text(kind, category)) return *own;
    if (kind == AnimationKind::Shrink && category == AnimationCategory::Emphasis) {
        const std::string* grow = catalogue_text(AnimationKind::Grow, AnimationCategory::Emphasis);
        if (!grow) return std::nullopt;
        std::string out = *grow;
        replace_all(out, "x=\"150000\" y=\"150000\"", "x=\"50000\" y=\"50000\"");
        return out;
    }
    if (kind == AnimationKind::PathCustom) {
        if (category == AnimationCategory::MotionPath) {
            const std::string* straight = catalogue_text(AnimationKind::MotionPath, AnimationCategory::MotionPath);
            if (!straight) return std::nullopt;
            std::string out = *straight;
            replace_all(out, "presetID=\"63\"", "presetID=\"0\"");
            replace_all(out, " accel=\"50000\" decel=\"50000\"", "");
            return out;
        }
        if (category != AnimationCategory::Exit) return std::nullopt;
    }
    if (category == AnimationCategory::Exit) return filter_exit_template(kind);
    return std::nullopt;
}

}  // namespace ondrel::slides
