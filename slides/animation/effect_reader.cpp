#include "slides/animation/effect_reader.hpp"

#include <algorithm>
#include <limits>

#include "slides/animation/motion_path.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view par_open = "<p:par>";
constexpr std::string_view par_close = "</p:par>";
constexpr std::string_view seq_open = "<p:seq";
constexpr std::string_view seq_close = "</p:seq>";
constexpr std::string_view child_list_open = "<p:childTnLst>";
constexpr std::string_view time_node_open = "<p:cTn ";
constexpr std::string_view start_condition = "<p:stCondLst><p:cond";
constexpr std::string_view preset_id_key = "presetID=\"";
constexpr std::string_view interactive_marker = "nodeType=\"interactiveSeq\"";
constexpr std::string_view condition_list_open = "<p:stCondLst>";
constexpr std::string_view condition_list_close = "</p:stCondLst>";
constexpr std::string_view click_event = "evt=\"onClick\"";

constexpr std::uint32_t u32_max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return b > u32_max - a ? u32_max : a + b; }

// The next occurrence of `needle` at or after `from`, searching again only once the remembered
// occurrence falls behind: the callers ask with rising offsets, so the whole text is searched once.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

    std::size_t at_or_after(std::size_t from) {
        if (!searched_ || (found_ != std::string_view::npos && found_ < from)) {
            found_ = text_.find(needle_, from);
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    std::size_t found_ = std::string_view::npos;
    bool searched_ = false;
};

struct MatchedElement {
    ByteRange range;
    bool closed = false;
};

// Every element of the text opened by `open` and closed by `close`, in the order of their starts,
// each paired with the close that balances it (nested opens counted). One pass with a stack: the
// same pairs that a balanced search from each start gives.
std::vector<MatchedElement> match_elements(std::string_view text, std::string_view open, std::string_view close) {
    std::vector<MatchedElement> elements;
    std::vector<std::size_t> open_stack;  // indexes into elements
    std::size_t at = 0;
    std::size_t next_open = text.find(open);
    std::size_t next_close = text.find(close);
    while (next_open != std::string_view::npos || next_close != std::string_view::npos) {
        if (next_open < next_close) {
            open_stack.push_back(elements.size());
            elements.push_back({{next_open, 0}, false});
            at = next_open + open.size();
        } else {
            at = next_close + close.size();
            if (!open_stack.empty()) {
                elements[open_stack.back()].range.end = at;
                elements[open_stack.back()].closed = true;
                open_stack.pop_back();
            }
        }
        if (next_open != std::string_view::npos && next_open < at) next_open = text.find(open, at);
        if (next_close != std::string_view::npos && next_close < at) next_close = text.find(close, at);
    }
    return elements;
}

AnimationTrigger trigger_of(std::string_view text, std::size_t anchor) {
    const std::size_t lt = text.rfind('<', anchor);
    const std::size_t tag_start = lt == std::string_view::npos ? 0 : lt;
    const std::size_t gt = text.find('>', anchor);
    const std::string_view tag = text.substr(tag_start, gt == std::string_view::npos ? std::string_view::npos : gt - tag_start);
    if (const auto node_type = attr_string(tag, "nodeType")) {
        if (*node_type == "clickEffect") return AnimationTrigger::OnClick;
        if (*node_type == "afterEffect") return AnimationTrigger::AfterPrevious;
        if (*node_type == "withEffect") return AnimationTrigger::WithPrevious;
    }
    const auto event = attr_string(text, "evt");
    if (event == "withPrev") return AnimationTrigger::WithPrevious;
    if (event == "onPrev") return AnimationTrigger::AfterPrevious;
    return AnimationTrigger::OnClick;
}

// The latest end among the behaviour time nodes after the effect node's own start tag.
std::optional<std::uint32_t> behaviour_duration(std::string_view scanned) {
    const std::size_t own_end = scanned.find('>');
    if (own_end == std::string_view::npos) return std::nullopt;
    std::optional<std::uint32_t> longest;
    for (std::size_t at = scanned.find(time_node_open, own_end); at != std::string_view::npos;
         at = scanned.find(time_node_open, at + 1)) {
        const std::size_t close = scanned.find('>', at);
        const std::string_view tag =
            scanned.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
        const auto duration = attr_u32_first(tag, "dur");
        if (!duration) continue;
        std::uint32_t end = *duration;
        if (!tag.ends_with('/') && close != std::string_view::npos &&
            scanned.substr(close + 1).starts_with(start_condition)) {
            const std::size_t condition = close + 1 + condition_list_open.size();  // the p:cond tag
            const std::size_t condition_end = scanned.find('>', condition);
            const std::string_view condition_tag = scanned.substr(
                condition, condition_end == std::string_view::npos ? std::string_view::npos : condition_end - condition);
            end = saturating_add(end, attr_u32_first(condition_tag, "delay").value_or(0));
        }
        longest = std::max(longest.value_or(0), end);
    }
    return longest;
}

std::optional<std::uint32_t> largest_duration(std::string_view scanned) {
    std::optional<std::uint32_t> largest;
    constexpr std::string_view key = " dur=\"";
    for (std::size_t at = scanned.find(key); at != std::string_view::npos; at = scanned.find(key, at + 1)) {
        if (const auto value = attr_u32_first(scanned.substr(at), "dur")) largest = std::max(largest.value_or(0), *value);
    }
    return largest;
}

}  // namespace

AnimationCategory preset_category(std::string_view preset_class) {
    if (preset_class == "emph") return AnimationCategory::Emphasis;
    if (preset_class == "exit") return AnimationCategory::Exit;
    if (preset_class == "path") return AnimationCategory::MotionPath;
    if (preset_class == "verb" || preset_class == "mediacall") return AnimationCategory::Media;
    return AnimationCategory::Entrance;
}

AnimationKind preset_kind(std::uint32_t preset_id, std::string_view preset_class) {
    using K = AnimationKind;
    if (preset_class == "entr" || preset_class == "exit") {
        switch (preset_id) {
            case 1: return K::Appear;
            case 2: return K::Fly;
            case 3: return K::Blinds;
            case 5: return K::Checkerboard;
            case 6: return K::Shape;
            case 8: return K::Diamond;
            case 9: return K::Dissolve;
            case 13: return K::Plus;
            case 14: return K::RandomBars;
            case 16: return K::Split;
            case 18: return K::Strips;
            case 19: return K::Swivel;
            case 20: return K::Wedge;
            case 21: return K::Wheel;
            case 22: return K::Wipe;
            case 23: case 29: return K::Zoom;
            case 26: return K::Bounce;
            case 31: return K::GrowTurn;
            case 37: return K::RiseUp;
            case 42: return K::Float;
            case 53: return K::FadedZoom;
            case 55: return K::Expand;
            default: return K::Fade;
        }
    }
    if (preset_class == "emph") {
        switch (preset_id) {
            case 1: return K::FillColor;
            case 2: return K::Fly;
            case 3: return K::FontColor;
            case 6: return K::Grow;
            case 7: return K::LineColor;
            case 8: return K::Spin;
            case 9: return K::Transparency;
            case 22: return K::Wipe;
            case 23: case 29: return K::Zoom;
            case 26: return K::Pulse;
            case 32: return K::Teeter;
            case 42: return K::Float;
            default: return K::Fade;
        }
    }
    if (preset_class == "path") {
        switch (preset_id) {
            case 0: return K::PathCustom;
            case 37: return K::PathArc;
            case 59: return K::PathCurve;
            default: return K::MotionPath;
        }
    }
    switch (preset_id) {
        case 2: return K::Fly;
        case 6: return K::Grow;
        case 8: return K::Spin;
        case 22: return K::Wipe;
        case 23: case 29: return K::Zoom;
        case 26: return K::Bounce;
        case 42: return K::Float;
        default: return K::Fade;
    }
}

std::vector<ByteRange> find_effect_pars(std::string_view timing) {
    const std::vector<MatchedElement> elements = match_elements(timing, par_open, par_close);
    ForwardFinder child_lists(timing, child_list_open);
    ForwardFinder preset_ids(timing, preset_id_key);
    std::vector<ByteRange> effects;
    for (const MatchedElement& element : elements) {
        if (!element.closed) break;
        const std::size_t start = element.range.start;
        const std::size_t head_end = std::min(child_lists.at_or_after(start), element.range.end);
        const std::size_t preset = preset_ids.at_or_after(start);
        if (preset != std::string_view::npos && preset + preset_id_key.size() <= head_end) effects.push_back(element.range);
    }
    return effects;
}

std::optional<ShapeAnimation> parse_shape_animation(std::string_view text) {
    const auto preset_id = attr_u32(text, "presetID");
    if (!preset_id) return std::nullopt;
    const std::string preset_class = attr_string(text, "presetClass").value_or("entr");
    ShapeAnimation animation;
    animation.category = preset_category(preset_class);
    animation.kind = preset_kind(*preset_id, preset_class);
    if (animation.kind == AnimationKind::Grow) {
        if (const std::size_t scale = text.find("<p:animScale"); scale != std::string_view::npos) {
            if (const std::size_t by = text.find("<p:by ", scale); by != std::string_view::npos) {
                const std::size_t close = text.find('>', by);
                const std::string_view tag = text.substr(by, close == std::string_view::npos ? std::string_view::npos : close - by);
                if (const auto x = attr_u32_first(tag, "x"); x && *x < 100000) animation.kind = AnimationKind::Shrink;
            }
        }
    }
    const std::size_t found = text.find(preset_id_key);
    const std::size_t anchor = found == std::string_view::npos ? 0 : found;
    const std::string_view scanned = text.substr(anchor);
    animation.duration_ms = behaviour_duration(scanned).or_else([&] { return largest_duration(scanned); }).value_or(500);
    animation.delay_ms = attr_u32(scanned, "delay").value_or(0);
    animation.trigger = trigger_of(text, anchor);
    animation.motion_path = read_motion_path(text);
    animation.order = 0;
    return animation;
}

std::optional<std::pair<std::uint32_t, ShapeAnimation>> parse_effect_par(std::string_view text) {
    auto animation = parse_shape_animation(text);
    if (!animation) return std::nullopt;
    const auto spid = attr_u32(text, "spid");
    if (!spid) return std::nullopt;
    return std::pair{*spid, std::move(*animation)};
}

std::optional<std::uint32_t> effect_ctn_id(std::string_view text) {
    const std::size_t at = text.find(time_node_open);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t close = text.find('>', at);
    if (close == std::string_view::npos) return std::nullopt;
    return attr_u32_first(text.substr(at, close - at), "id");
}

std::vector<ByteRange> find_interactive_sequences(std::string_view timing) {
    const std::vector<MatchedElement> sequences = match_elements(timing, seq_open, seq_close);
    std::vector<ByteRange> found;
    std::size_t last_before = 0;  // sequences[0, last_before) start before the current marker
    for (std::size_t at = timing.find(interactive_marker); at != std::string_view::npos;
         at = timing.find(interactive_marker, at + 1)) {
        while (last_before < sequences.size() && sequences[last_before].range.start < at) ++last_before;
        if (last_before == 0) continue;
        const MatchedElement& sequence = sequences[last_before - 1];
        if (sequence.closed) found.push_back(sequence.range);
    }
    return found;
}

std::optional<std::uint32_t> interactive_trigger_spid(std::string_view sequence_text) {
    const std::size_t marker = sequence_text.find(interactive_marker);
    if (marker == std::string_view::npos) return std::nullopt;
    const std::size_t list = sequence_text.find(condition_list_open, marker);
    if (list == std::string_view::npos) return std::nullopt;
    const std::size_t list_end = sequence_text.find(condition_list_close, list);
    if (list_end == std::string_view::npos) return std::nullopt;
    const std::string_view conditions = sequence_text.substr(list, list_end - list);
    const std::size_t click = conditions.find(click_event);
    if (click == std::string_view::npos) return std::nullopt;
    return attr_u32(conditions.substr(click), "spid");
}

std::vector<SlideEffect> read_slide_effects(std::string_view timing) {
    std::vector<ByteRange> sequences = find_interactive_sequences(timing);
    // Sequences nest or stand apart, so those holding a position form a chain; sweeping them in
    // start order with a stack finds each effect's first enclosing sequence (in marker order)
    // without testing every pair.
    struct Sequence {
        ByteRange range;
        std::size_t index = 0;
    };
    std::vector<Sequence> by_start;
    by_start.reserve(sequences.size());
    for (std::size_t i = 0; i < sequences.size(); ++i) by_start.push_back({sequences[i], i});
    std::stable_sort(by_start.begin(), by_start.end(), [](const Sequence& a, const Sequence& b) {
        return a.range.start != b.range.start ? a.range.start < b.range.start : a.range.end > b.range.end;
    });
    std::vector<Sequence> chain;
    std::vector<std::size_t> chain_first;  // the smallest marker index from the chain's bottom up to here
    std::size_t next_sequence = 0;
    std::vector<std::optional<std::optional<std::uint32_t>>> trigger_cache(sequences.size());

    std::vector<SlideEffect> effects;
    for (const ByteRange& range : find_effect_pars(timing)) {
        const std::string_view text = timing.substr(range.start, range.end - range.start);
        auto parsed = parse_effect_par(text);
        if (!parsed) continue;
        while (next_sequence < by_start.size() && by_start[next_sequence].range.start <= range.start) {
            const Sequence& sequence = by_start[next_sequence++];
            while (!chain.empty() && chain.back().range.end <= sequence.range.start) {
                chain.pop_back();
                chain_first.pop_back();
            }
            chain_first.push_back(chain.empty() ? sequence.index : std::min(chain_first.back(), sequence.index));
            chain.push_back(sequence);
        }
        while (!chain.empty() && chain.back().range.end <= range.start) {
            chain.pop_back();
            chain_first.pop_back();
        }
        SlideEffect effect;
        effect.spid = parsed->first;
        effect.animation = std::move(parsed->second);
        // Ends fall going up the chain: those reaching past the effect's end are a bottom prefix.
        const auto enclosing = std::partition_point(chain.begin(), chain.end(),
                                                    [&](const Sequence& s) { return s.range.end >= range.end; });
        if (enclosing != chain.begin()) {
            const std::size_t index = chain_first[static_cast<std::size_t>(enclosing - chain.begin()) - 1];
            effect.interactive = true;
            if (!trigger_cache[index]) {
                const ByteRange& s = sequences[index];
                trigger_cache[index] = interactive_trigger_spid(timing.substr(s.start, s.end - s.start));
            }
            effect.trigger_spid = *trigger_cache[index];
        }
        effect.ctn_id = effect_ctn_id(text);
        effect.animation.order = static_cast<std::uint32_t>(effects.size());
        effects.push_back(std::move(effect));
    }
    return effects;
}

std::vector<std::pair<std::uint32_t, ShapeAnimation>> read_shape_animations(std::string_view timing) {
    std::vector<std::pair<std::uint32_t, ShapeAnimation>> animations;
    for (const ByteRange& range : find_effect_pars(timing)) {
        auto parsed = parse_effect_par(timing.substr(range.start, range.end - range.start));
        if (!parsed) continue;
        parsed->second.order = static_cast<std::uint32_t>(animations.size());
        animations.push_back(std::move(*parsed));
    }
    return animations;
}

bool same_animation(const ShapeAnimation& a, const ShapeAnimation& b) {
    return a.kind == b.kind && a.category == b.category && a.delay_ms == b.delay_ms && a.duration_ms == b.duration_ms &&
           a.trigger == b.trigger && a.motion_path == b.motion_path;
}

}  // namespace ondrel::slides
