#include "slides/writer/transition_writer.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "core/fidelity.hpp"
#include "slides/writer/sp_tree_origin.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

using Kind = TransitionKind;

constexpr std::string_view transition_sound_dropped_code = "pptx_som_da_transicao_descartado";
constexpr std::string_view transition_sound_dropped_message = "O som da transição deste slide não pôde ser gravado e foi descartado.";

constexpr std::string_view transition_mc_open = R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";
constexpr std::string_view transition_p14_choice = R"(<mc:Choice xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" Requires="p14">)";
constexpr std::string_view transition_p14_declaration = R"( xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main")";
constexpr std::string_view transition_p159_declaration = R"( xmlns:p159="http://schemas.microsoft.com/office/powerpoint/2015/09/main")";

constexpr std::array<std::string_view, 4> transition_sides = {"l", "u", "r", "d"};
constexpr std::array<std::string_view, 8> transition_sides_and_corners = {"l", "u", "r", "d", "lu", "ru", "ld", "rd"};
constexpr std::array<std::string_view, 2> transition_orientations = {"horz", "vert"};
constexpr std::array<std::string_view, 4> transition_corners = {"lu", "ru", "ld", "rd"};
constexpr std::array<std::string_view, 2> transition_zoom_directions = {"in", "out"};
constexpr std::array<std::string_view, 3> transition_morph_options = {"byObject", "byWord", "byChar"};
constexpr std::array<std::string_view, 21> transition_copied_unknown_tags = {
    "blinds", "checker", "circle", "comb",  "cover",  "cut",    "diamond", "dissolve", "fade",  "newsflash", "plus",
    "pull",   "push",    "random", "randomBar", "split", "strips", "wedge", "wheel",   "zoom", "wipe"};

template <std::size_t N>
bool is_one_of_values(const std::optional<std::string>& value, const std::array<std::string_view, N>& allowed) {
    if (!value) return false;
    for (const std::string_view candidate : allowed) {
        if (*value == candidate) return true;
    }
    return false;
}

template <std::size_t N>
std::string directed_effect(std::string_view name, const std::optional<std::string>& direction,
                     const std::array<std::string_view, N>& allowed) {
    if (is_one_of_values(direction, allowed)) return fmt::format("<p:{} dir=\"{}\"/>", name, *direction);
    return fmt::format("<p:{}/>", name);
}

std::string plain_effect(std::string_view name) { return fmt::format("<p:{}/>", name); }

std::string transition_inner_element(const Slide& slide, const SlideTransition& transition) {
    return std::visit(
        [&](const auto& kind) -> std::string {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, Kind::None>) return {};
            else if constexpr (std::is_same_v<T, Kind::Fade>) {
                if (!transition.through_black) return "<p:fade/>";
                return *transition.through_black ? R"(<p:fade thruBlk="1"/>)" : R"(<p:fade thruBlk="0"/>)";
            }
            else if constexpr (std::is_same_v<T, Kind::Push>) return directed_effect("push", kind.direction, transition_sides);
            else if constexpr (std::is_same_v<T, Kind::Wipe>) return directed_effect("wipe", kind.direction, transition_sides);
            else if constexpr (std::is_same_v<T, Kind::Cut>) return plain_effect("cut");
            else if constexpr (std::is_same_v<T, Kind::Cover>) return directed_effect("cover", kind.direction, transition_sides_and_corners);
            else if constexpr (std::is_same_v<T, Kind::Reveal>) return directed_effect("pull", kind.direction, transition_sides_and_corners);
            else if constexpr (std::is_same_v<T, Kind::Split>) {
                return "<p:split" + kept_element_attributes(slide.transition_xml, "split") + "/>";
            }
            else if constexpr (std::is_same_v<T, Kind::Dissolve>) return plain_effect("dissolve");
            else if constexpr (std::is_same_v<T, Kind::Circle>) return plain_effect("circle");
            else if constexpr (std::is_same_v<T, Kind::Diamond>) return plain_effect("diamond");
            else if constexpr (std::is_same_v<T, Kind::Plus>) return plain_effect("plus");
            else if constexpr (std::is_same_v<T, Kind::Wedge>) return plain_effect("wedge");
            else if constexpr (std::is_same_v<T, Kind::Newsflash>) return plain_effect("newsflash");
            else if constexpr (std::is_same_v<T, Kind::RandomBar>) return directed_effect("randomBar", kind.direction, transition_orientations);
            else if constexpr (std::is_same_v<T, Kind::Blinds>) return directed_effect("blinds", kind.direction, transition_orientations);
            else if constexpr (std::is_same_v<T, Kind::Checker>) return directed_effect("checker", kind.direction, transition_orientations);
            else if constexpr (std::is_same_v<T, Kind::Comb>) return directed_effect("comb", kind.direction, transition_orientations);
            else if constexpr (std::is_same_v<T, Kind::Strips>) return directed_effect("strips", kind.direction, transition_corners);
            else if constexpr (std::is_same_v<T, Kind::Zoom>) return directed_effect("zoom", kind.direction, transition_zoom_directions);
            else if constexpr (std::is_same_v<T, Kind::Wheel>) {
                if (kind.spokes && *kind.spokes != 0) return fmt::format("<p:wheel spokes=\"{}\"/>", *kind.spokes);
                return plain_effect("wheel");
            }
            else if constexpr (std::is_same_v<T, Kind::Unknown>) {
                if (!is_one_of_values(std::optional<std::string>(kind.tag), transition_copied_unknown_tags)) return {};
                return "<p:" + kind.tag + kept_element_attributes(slide.transition_xml, kind.tag) + "/>";
            }
            // Morph and flash have blocks of their own.
            else return {};
        },
        transition.kind.value);
}

std::string_view transition_speed_text(TransitionSpeed speed) {
    switch (speed) {
        case TransitionSpeed::Slow: return "slow";
        case TransitionSpeed::Medium: return "med";
        case TransitionSpeed::Fast: break;
    }
    return "fast";
}

// The speed a player without p14:dur should use for a duration.
std::string_view transition_speed_of_duration(std::uint32_t duration_ms) {
    if (duration_ms <= 500) return "fast";
    if (duration_ms <= 750) return "med";
    return "slow";
}

// advTm from the model, then advClick as the kept start tag had it.
std::string transition_extra_attributes(const Slide& slide, const SlideTransition& transition) {
    std::string extra;
    if (transition.advance_on_time_ms) extra += fmt::format(" advTm=\"{}\"", *transition.advance_on_time_ms);
    if (!slide.transition_xml) return extra;
    const std::string_view kept = *slide.transition_xml;
    const std::size_t start = kept.find("<p:transition");
    if (start == std::string_view::npos) return extra;
    const std::size_t close = kept.find('>', start);
    if (close == std::string_view::npos) return extra;
    const std::string_view tag = kept.substr(start, close - start);
    if (const auto range = attr_value_range(tag, "advClick")) {
        extra += " advClick=\"";
        extra += tag.substr(range->first, range->second - range->first);
        extra += '"';
    }
    return extra;
}

std::string transition_sound_markup(const SlideTransition& transition) {
    if (!transition.sound_action_xml) return {};
    if (is_single_element(*transition.sound_action_xml, "sndAc")) return *transition.sound_action_xml;
    record_fidelity_warning(transition_sound_dropped_code, std::string(transition_sound_dropped_message));
    return {};
}

std::string generated_transition_markup(const Slide& slide, const SlideTransition& transition) {
    const std::optional<std::string_view> speed =
        transition.speed ? std::optional<std::string_view>(transition_speed_text(*transition.speed)) : std::nullopt;
    const std::string speed_attr = speed ? fmt::format(" spd=\"{}\"", *speed) : std::string();
    const std::string extra = transition_extra_attributes(slide, transition);
    const std::string sound = transition_sound_markup(transition);
    const std::optional<std::uint32_t> duration = transition.duration_ms;
    const std::string duration_attr = duration ? fmt::format(" p14:dur=\"{}\"", *duration) : std::string();
    // The speed a branch without a duration must carry: the model's, else one from the duration.
    const std::string_view fallback_speed = speed ? *speed : duration ? transition_speed_of_duration(*duration) : "slow";

    if (std::holds_alternative<Kind::Flash>(transition.kind.value)) {
        return fmt::format("{}>{}<p:transition spd=\"{}\"{}{}><p14:flash/>{}</p:transition></mc:Choice><mc:Fallback>"
                           "<p:transition spd=\"{}\"{}><p:fade/>{}</p:transition></mc:Fallback></mc:AlternateContent>",
                           transition_mc_open, transition_p14_choice, fallback_speed, extra, duration_attr, sound, fallback_speed, extra, sound);
    }
    if (const auto* morph = std::get_if<Kind::Morph>(&transition.kind.value)) {
        const std::string option =
            is_one_of_values(morph->option, transition_morph_options) ? fmt::format(" option=\"{}\"", *morph->option) : std::string();
        return fmt::format("{}{}><mc:Choice Requires=\"p159\"><p:transition spd=\"{}\"{}{}{}><p159:morph{}/>{}"
                           "</p:transition></mc:Choice><mc:Fallback><p:transition spd=\"{}\"{}><p:fade/>{}</p:transition>"
                           "</mc:Fallback></mc:AlternateContent>",
                           transition_mc_open, transition_p159_declaration, fallback_speed, extra, duration ? transition_p14_declaration : std::string_view(),
                           duration_attr, option, sound, fallback_speed, extra, sound);
    }
    const std::string inner = transition_inner_element(slide, transition);
    if (!duration) return fmt::format("<p:transition{}{}>{}{}</p:transition>", speed_attr, extra, inner, sound);
    return fmt::format("{}>{}<p:transition{}{}{}>{}{}</p:transition></mc:Choice><mc:Fallback>"
                       "<p:transition spd=\"{}\"{}>{}{}</p:transition></mc:Fallback></mc:AlternateContent>",
                       transition_mc_open, transition_p14_choice, speed_attr, extra, duration_attr, inner, sound, fallback_speed, extra, inner,
                       sound);
}

}  // namespace

void write_slide_transition(std::string& out, const Slide& slide) {
    if (const auto kept = current_transition_xml(slide)) {
        out += *kept;
        return;
    }
    if (!slide.transition) return;
    out += generated_transition_markup(slide, *slide.transition);
}

}  // namespace ondrel::slides
