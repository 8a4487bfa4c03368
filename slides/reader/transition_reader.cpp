#include "slides/reader/transition_reader.hpp"

#include <array>

#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/raw_fragments.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

using Kind = TransitionKind;

template <typename Directed>
Kind directed(std::optional<std::string> dir) {
    return Kind{Directed{std::move(dir)}};
}

std::optional<bool> read_flag(std::string_view value) {
    if (value == "1" || value == "true") return true;
    if (value == "0" || value == "false") return false;
    return std::nullopt;
}

bool is_open_or_empty(const xml::Event& event) {
    return event.kind == xml::EventKind::StartTag || event.kind == xml::EventKind::EmptyTag;
}

// "<name" followed directly by a blank, "/" or ">".
std::size_t find_element_start(std::string_view text, std::string_view open) {
    for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after < text.size() && (text[after] == ' ' || text[after] == '/' || text[after] == '>')) return at;
    }
    return std::string_view::npos;
}

std::size_t count_occurrences(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

std::optional<TransitionKind> morph_kind(std::string_view fragment) {
    const std::size_t at = find_element_start(fragment, "<p159:morph");
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t attrs_begin = at + std::string_view("<p159:morph").size();
    const std::size_t close = fragment.find('>', attrs_begin);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = fragment.substr(attrs_begin, close - attrs_begin);
    std::optional<std::string> option;
    if (const std::size_t key = tag.find("option=\""); key != std::string_view::npos) {
        const std::size_t begin = key + 8;
        if (const std::size_t end = tag.find('"', begin); end != std::string_view::npos) {
            option = std::string(tag.substr(begin, end - begin));
        }
    }
    return Kind{Kind::Morph{std::move(option)}};
}

}  // namespace

TransitionKind transition_kind_from_element(std::string_view local_name, const xml::Event& element) {
    auto dir = find_attr(element, "dir");
    if (local_name.empty()) return Kind{Kind::Unknown{}};
    if (local_name == "none") return Kind{Kind::None{}};
    if (local_name == "fade") return Kind{Kind::Fade{}};
    if (local_name == "cut") return Kind{Kind::Cut{}};
    if (local_name == "push") return directed<Kind::Push>(std::move(dir));
    if (local_name == "wipe") return directed<Kind::Wipe>(std::move(dir));
    if (local_name == "cover") return directed<Kind::Cover>(std::move(dir));
    if (local_name == "pull" || local_name == "reveal") return directed<Kind::Reveal>(std::move(dir));
    if (local_name == "split") return Kind{Kind::Split{}};
    if (local_name == "dissolve") return Kind{Kind::Dissolve{}};
    if (local_name == "circle") return Kind{Kind::Circle{}};
    if (local_name == "diamond") return Kind{Kind::Diamond{}};
    if (local_name == "plus") return Kind{Kind::Plus{}};
    if (local_name == "wedge") return Kind{Kind::Wedge{}};
    if (local_name == "newsflash") return Kind{Kind::Newsflash{}};
    if (local_name == "randomBar") return directed<Kind::RandomBar>(std::move(dir));
    if (local_name == "blinds") return directed<Kind::Blinds>(std::move(dir));
    if (local_name == "checker") return directed<Kind::Checker>(std::move(dir));
    if (local_name == "comb") return directed<Kind::Comb>(std::move(dir));
    if (local_name == "strips") return directed<Kind::Strips>(std::move(dir));
    if (local_name == "zoom") return directed<Kind::Zoom>(std::move(dir));
    if (local_name == "wheel") {
        const auto spokes = find_attr(element, "spokes");
        return Kind{Kind::Wheel{spokes ? parse_owned_u32(*spokes) : std::nullopt}};
    }
    if (local_name == "flash") return Kind{Kind::Flash{}};
    return Kind{Kind::Unknown{std::string(local_name)}};
}

std::pair<std::optional<std::uint32_t>, std::optional<TransitionSpeed>> read_transition_speed_attrs(
    const xml::Event& tag) {
    std::optional<std::uint32_t> duration;
    std::optional<TransitionSpeed> speed;
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "dur") {
            if (auto ms = parse_owned_u32(value)) duration = ms;
        } else if (name == "spd") {
            if (value == "slow") speed = TransitionSpeed::Slow;
            else if (value == "med") speed = TransitionSpeed::Medium;
            else if (value == "fast") speed = TransitionSpeed::Fast;
            else speed.reset();
        }
    });
    return {duration, speed};
}

void read_transition_advance_attrs(const xml::Event& tag, std::optional<std::uint32_t>& advance_ms,
                                   std::optional<bool>& reset_on_click) {
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "advTm") {
            if (auto ms = parse_owned_u32(value)) advance_ms = ms;
        } else if (name == "resetSlideOnClick") {
            reset_on_click = read_flag(value);
        }
    });
}

std::optional<SlideTransition> read_transition(std::string_view slide_xml) {
    SlideTransition found;
    std::optional<Kind> kind;
    bool open = false;
    std::size_t transitions_seen = 0;
    std::size_t sound_depth = 0;
    xml::Reader reader(slide_xml, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        const std::string_view local = event->local_name();
        if (local == "sndAc") {
            if (event->kind == xml::EventKind::StartTag) ++sound_depth;
            if (event->kind == xml::EventKind::EndTag && sound_depth > 0) --sound_depth;
            continue;
        }
        if (local == "transition") {
            if (event->kind == xml::EventKind::EndTag) {
                open = false;
                continue;
            }
            if (event->kind == xml::EventKind::StartTag) open = true;
            if (is_open_or_empty(*event) && transitions_seen++ == 0) {
                std::tie(found.duration_ms, found.speed) = read_transition_speed_attrs(*event);
                read_transition_advance_attrs(*event, found.advance_on_time_ms, found.reset_on_click);
            }
            continue;
        }
        if (!is_open_or_empty(*event) || !open || kind || sound_depth > 0) continue;
        if (local == "fade") found.through_black = read_thru_blk(*event);
        kind = transition_kind_from_element(local, *event);
    }
    if (!kind) return std::nullopt;
    found.kind = std::move(*kind);
    found.sound_action_xml = extract_element_xml(slide_xml, "sndAc");
    return found;
}

std::optional<SlideTransition> transition_from_xml(std::string_view fragment) {
    if (auto morph = morph_kind(fragment)) {
        auto parsed = read_transition(fragment);
        if (!parsed) return std::nullopt;
        parsed->kind = std::move(*morph);
        return parsed;
    }
    const std::size_t extension_elements =
        count_occurrences(fragment, "<p14:") + count_occurrences(fragment, "<p15:") + count_occurrences(fragment, "<p159:");
    if (find_element_start(fragment, "<p14:flash") != std::string_view::npos && extension_elements == 1) {
        auto parsed = read_transition(fragment);
        if (parsed && std::holds_alternative<Kind::Flash>(parsed->kind.value)) return parsed;
        return std::nullopt;
    }
    if (contains(fragment, "AlternateContent")) {
        if (extension_elements > 0) return std::nullopt;
        if (!contains(fragment, "<p:transition")) return std::nullopt;
        return read_transition(fragment);
    }
    if (contains(fragment, "extLst") && (contains(fragment, "p14:") || contains(fragment, "p15:"))) return std::nullopt;
    return read_transition(fragment);
}

}  // namespace ondrel::slides
