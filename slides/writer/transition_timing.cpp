#include "slides/writer/transition_timing.hpp"

#include <fmt/format.h>

#include "core/fidelity.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

using Kind = TransitionKind;

constexpr std::string_view transition_dropped_code = "pptx_transicao_descartada";
constexpr std::string_view transition_dropped_message =
    "A transição deste slide não pôde ser gravada e foi descartada.";
constexpr std::string_view timing_dropped_code = "pptx_animacoes_descartadas";
constexpr std::string_view timing_dropped_message =
    "As animações deste slide apontavam para formas que não foram gravadas e foram descartadas.";

// The effect element without its closing "/>": name and attributes.
std::optional<std::string> effect_element(const SlideTransition& transition) {
    const auto directed = [](std::string_view name, const std::optional<std::string>& dir) {
        std::string element = "<p:" + std::string(name);
        if (dir && is_ascii_token(*dir)) element += " dir=\"" + *dir + "\"";
        return element;
    };
    return std::visit(
        [&](const auto& kind) -> std::optional<std::string> {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, Kind::None>) return std::string();
            else if constexpr (std::is_same_v<T, Kind::Fade>) {
                std::string element = "<p:fade";
                if (transition.through_black) element += *transition.through_black ? " thruBlk=\"1\"" : " thruBlk=\"0\"";
                return element;
            }
            else if constexpr (std::is_same_v<T, Kind::Cut>) return std::string("<p:cut");
            else if constexpr (std::is_same_v<T, Kind::Push>) return directed("push", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Wipe>) return directed("wipe", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Cover>) return directed("cover", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Reveal>) return directed("pull", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Split>) return std::string("<p:split");
            else if constexpr (std::is_same_v<T, Kind::Dissolve>) return std::string("<p:dissolve");
            else if constexpr (std::is_same_v<T, Kind::Circle>) return std::string("<p:circle");
            else if constexpr (std::is_same_v<T, Kind::Diamond>) return std::string("<p:diamond");
            else if constexpr (std::is_same_v<T, Kind::Plus>) return std::string("<p:plus");
            else if constexpr (std::is_same_v<T, Kind::Wedge>) return std::string("<p:wedge");
            else if constexpr (std::is_same_v<T, Kind::Newsflash>) return std::string("<p:newsflash");
            else if constexpr (std::is_same_v<T, Kind::RandomBar>) return directed("randomBar", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Blinds>) return directed("blinds", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Checker>) return directed("checker", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Comb>) return directed("comb", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Strips>) return directed("strips", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Zoom>) return directed("zoom", kind.direction);
            else if constexpr (std::is_same_v<T, Kind::Wheel>) {
                std::string element = "<p:wheel";
                if (kind.spokes) element += fmt::format(" spokes=\"{}\"", *kind.spokes);
                return element;
            }
            // Morph, flash and unknown effects live in extension markup the model cannot rebuild.
            else return std::nullopt;
        },
        transition.kind.value);
}

void write_model_transition(std::string& out, const SlideTransition& transition) {
    const std::optional<std::string> effect = effect_element(transition);
    if (!effect) {
        record_fidelity_warning(transition_dropped_code, std::string(transition_dropped_message));
        return;
    }
    out += "<p:transition";
    if (transition.speed) {
        constexpr std::string_view speeds[] = {"slow", "med", "fast"};
        out += fmt::format(" spd=\"{}\"", speeds[static_cast<std::size_t>(*transition.speed)]);
    }
    if (transition.advance_on_time_ms) out += fmt::format(" advTm=\"{}\"", *transition.advance_on_time_ms);
    const bool has_sound = transition.sound_action_xml && is_single_element(*transition.sound_action_xml, "sndAc");
    if (effect->empty() && !has_sound) {
        out += "/>";
        return;
    }
    out += ">";
    if (!effect->empty()) out += *effect + "/>";
    if (has_sound) out += *transition.sound_action_xml;
    out += "</p:transition>";
}

// The timing with every spid value pointed at the written shape; nothing when one names a
// shape the tree does not hold.
std::optional<std::string> relinked_timing(std::string_view timing, const ShapeIdMap& id_remap,
                                           const std::set<std::uint32_t>& written_ids) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = timing.find("spid="); at != std::string_view::npos; at = timing.find("spid=", at + 5)) {
        if (at == 0 || !(timing[at - 1] == ' ' || timing[at - 1] == '\t' || timing[at - 1] == '\n' || timing[at - 1] == '\r')) {
            continue;
        }
        const std::size_t close = tag_end_outside_quotes(timing, at);
        // "spid=" read as "id=" from one byte on, with the value range relative to the tag.
        const std::string_view tag = timing.substr(at + 2, close - at - 2);
        const auto range = attr_value_range(tag, "id");
        const auto id = id_attr_u32(tag);
        if (!range || !id) continue;
        std::uint32_t written = *id;
        if (const auto mapped = id_remap.find(*id); mapped != id_remap.end()) {
            written = mapped->second;
        } else if (!written_ids.contains(*id)) {
            return std::nullopt;
        }
        if (written == *id) continue;
        out.append(timing.substr(copied, at + 2 + range->first - copied));
        out += std::to_string(written);
        copied = at + 2 + range->second;
    }
    out.append(timing.substr(copied));
    return out;
}

}  // namespace

void write_transition_and_timing(std::string& out, const Slide& slide, const ShapeIdMap& id_remap,
                                 const std::set<std::uint32_t>& written_ids) {
    if (const auto kept = current_transition_xml(slide)) {
        out += *kept;
    } else if (slide.transition) {
        write_model_transition(out, *slide.transition);
    }
    if (!slide.timing_xml || slide.timing_xml->empty()) return;
    if (const auto timing = relinked_timing(*slide.timing_xml, id_remap, written_ids)) {
        out += *timing;
    } else {
        record_fidelity_warning(timing_dropped_code, std::string(timing_dropped_message));
    }
}

}  // namespace ondrel::slides
