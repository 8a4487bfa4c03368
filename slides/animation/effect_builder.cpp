#include "slides/animation/effect_builder.hpp"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

#include "slides/animation/preset_catalogue.hpp"
#include "slides/animation/timing_scan.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

using K = AnimationKind;
using C = AnimationCategory;

// Templates are authored for this duration; every template time scales by D / 1250.
constexpr std::uint64_t template_base_ms = 1250;

std::string_view node_type_of(AnimationTrigger trigger) {
    switch (trigger) {
        case AnimationTrigger::AfterPrevious: return "afterEffect";
        case AnimationTrigger::WithPrevious: return "withEffect";
        case AnimationTrigger::OnClick: break;
    }
    return "clickEffect";
}

std::string_view preset_class_of(AnimationCategory category) {
    switch (category) {
        case C::Emphasis: return "emph";
        case C::Exit: return "exit";
        case C::MotionPath: return "path";
        case C::Media: return "mediacall";
        case C::Entrance: break;
    }
    return "entr";
}

std::uint32_t builtin_preset_id(AnimationKind kind, AnimationCategory category) {
    switch (kind) {
        case K::Fade: return 10;
        case K::Fly: return 2;
        case K::Zoom: return 23;
        case K::Spin: return 8;
        case K::MotionPath: return 63;
        case K::Wipe: return 22;
        case K::Bounce: return 26;
        case K::Float: return 42;
        case K::Grow: case K::Shrink: return category == C::Exit ? 8 : 6;
        case K::Appear: return 1;
        case K::Split: return 16;
        case K::Shape: return 6;
        case K::Wheel: return 21;
        case K::RandomBars: return 14;
        case K::GrowTurn: return 31;
        case K::FadedZoom: return 53;
        case K::Blinds: return 3;
        case K::Checkerboard: return 5;
        case K::Dissolve: return 9;
        case K::Diamond: return 8;
        case K::Plus: return 13;
        case K::Wedge: return 20;
        case K::Strips: return 18;
        case K::Expand: return 55;
        case K::Swivel: return 19;
        case K::RiseUp: return 37;
        case K::Pulse: return 26;
        case K::Transparency: return 9;
        case K::FillColor: return 1;
        case K::FontColor: return 3;
        case K::LineColor: return 7;
        case K::Teeter: return 32;
        case K::PathArc: return 37;
        case K::PathCurve: return 59;
        case K::PathCustom: return 0;
    }
    return 10;
}

std::optional<std::uint64_t> read_template_time(std::string_view value) {
    if (!value.empty() && value[0] == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return number;
}

// Every dur and delay of the template scaled to the effect's duration D.
std::string rescale_times(std::string_view text, std::uint64_t duration) {
    constexpr std::string_view dur_key = " dur=\"";
    constexpr std::string_view delay_key = " delay=\"";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t dur = text.find(dur_key, at);
        const std::size_t delay = text.find(delay_key, at);
        if (dur == std::string_view::npos && delay == std::string_view::npos) break;
        const bool is_dur = dur < delay;
        const std::size_t value_start = is_dur ? dur + dur_key.size() : delay + delay_key.size();
        const std::size_t close = text.find('"', value_start);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, value_start - at));
        const std::string_view value = text.substr(value_start, close - value_start);
        const auto v = read_template_time(value);
        if (!v) {
            out.append(value);
        } else if (is_dur && *v == 1) {
            out += '1';  // instant settings stay instant
        } else if (!is_dur && *v == template_base_ms - 1) {
            out += std::to_string(duration - 1);  // a setting at the template's end moves to the effect's end
        } else {
            out += std::to_string((*v * duration + template_base_ms / 2) / template_base_ms);
        }
        at = close;
    }
    out.append(text.substr(at));
    return out;
}

void replace_all_in(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void renumber_time_nodes(std::string& text, std::uint32_t& next_id) {
    constexpr std::string_view key = "<p:cTn id=\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t value = at + key.size();
        const std::size_t close = text.find('"', value);
        if (close == std::string::npos) return;
        text.replace(value, close - value, std::to_string(take_node_id(next_id)));
    }
}

// A path read from a file is attribute text already (entities undecoded) and goes back as it was;
// one typed in the front end may hold a quote, a "<" or a bare "&", which are escaped so the
// slide stays well-formed.
bool is_attribute_text(std::string_view raw) {
    for (std::size_t at = 0; at < raw.size(); ++at) {
        const char c = raw[at];
        if (c == '"' || c == '<') return false;
        if (c != '&') continue;
        const std::size_t semicolon = raw.find(';', at);
        if (semicolon == std::string_view::npos || semicolon == at + 1) return false;
        const std::string_view name = raw.substr(at + 1, semicolon - at - 1);
        const bool named = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
        const bool numeric = name.size() > 1 && name[0] == '#' &&
                             name.find_first_not_of("0123456789abcdefABCDEFx", 1) == std::string_view::npos;
        if (!named && !numeric) return false;
    }
    return true;
}

std::string path_attribute(std::string_view raw) {
    return is_attribute_text(raw) ? std::string(raw) : xml_escape(raw);
}

std::size_t path_command_count(std::string_view raw) {
    constexpr std::string_view letters = "MLCSQTAmlcsqta";
    std::size_t count = 0;
    for (const char c : raw) count += letters.find(c) != std::string_view::npos ? 1 : 0;
    return count;
}

std::string patch_template(std::string_view source, const ShapeAnimation& animation, std::uint32_t shape_id,
                           std::optional<std::uint32_t> group_id, std::uint32_t& next_id) {
    const std::uint64_t duration = animation.duration_ms == 0 ? 1 : animation.duration_ms;
    const std::size_t found = source.find("<p:cTn ");
    const std::size_t head_start = found == std::string_view::npos ? 0 : found;
    const std::size_t head_close = source.find('>', head_start);
    const std::size_t head_end = head_close == std::string_view::npos ? source.size() : head_close;

    std::string head(source.substr(head_start, head_end - head_start));
    if (const std::size_t at = head.find("nodeType=\"clickEffect\""); at != std::string::npos) {
        head.replace(at, 22, fmt::format("nodeType=\"{}\"", node_type_of(animation.trigger)));
    }
    if (const std::size_t at = head.find(" grpId=\"0\""); at != std::string::npos) {
        head.replace(at, 10, group_id ? fmt::format(" grpId=\"{}\"", *group_id) : std::string());
    }
    std::string_view rest = source.substr(head_end);
    constexpr std::string_view zero_start = "><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst>";
    std::string delay_condition;
    if (rest.starts_with(zero_start)) {
        delay_condition = fmt::format("><p:stCondLst><p:cond delay=\"{}\"/></p:stCondLst>", animation.delay_ms);
        rest.remove_prefix(zero_start.size());
    }
    std::string out(source.substr(0, head_start));
    out += head;
    out += delay_condition;
    out += rescale_times(rest, duration);
    replace_all_in(out, " spid=\"2\"", fmt::format(" spid=\"{}\"", shape_id));
    if (animation.motion_path) {
        if (const std::size_t motion = out.find("<p:animMotion"); motion != std::string::npos) {
            if (const std::size_t path = out.find(" path=\"", motion); path != std::string::npos) {
                const std::size_t value = path + 7;
                if (const std::size_t close = out.find('"', value); close != std::string::npos) {
                    out.replace(value, close - value, path_attribute(animation.motion_path->raw));
                }
            }
        }
    }
    renumber_time_nodes(out, next_id);
    if (animation.kind == K::PathCustom && animation.motion_path) {
        const std::string types(path_command_count(animation.motion_path->raw), 'A');
        if (const std::size_t at = out.find(" ptsTypes=\"\""); at != std::string::npos) {
            out.replace(at, 12, fmt::format(" rAng=\"0\" ptsTypes=\"{}\"", types));
        }
    }
    return out;
}

std::string builtin_effect(const ShapeAnimation& animation, AnimationCategory category, std::uint32_t shape_id,
                           std::optional<std::uint32_t> group_id, std::uint32_t& next_id) {
    const std::uint32_t duration = animation.duration_ms == 0 ? 1 : animation.duration_ms;
    const std::uint32_t effect_id = take_node_id(next_id);
    const std::string target = fmt::format("<p:tgtEl><p:spTgt spid=\"{}\"/></p:tgtEl>", shape_id);
    const std::string_view filter = animation.kind == K::Wipe ? "wipe(down)" : "fade";
    const auto visibility = [&](std::uint32_t id, std::uint32_t delay, std::string_view value) {
        return fmt::format(
            "<p:set><p:cBhvr><p:cTn id=\"{}\" dur=\"1\" fill=\"hold\"><p:stCondLst><p:cond delay=\"{}\"/></p:stCondLst>"
            "</p:cTn>{}<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr>"
            "<p:to><p:strVal val=\"{}\"/></p:to></p:set>",
            id, delay, target, value);
    };
    const auto motion = [&](std::string_view path) {
        return fmt::format(
            "<p:animMotion origin=\"layout\" path=\"{}\" pathEditMode=\"relative\"><p:cBhvr><p:cTn id=\"{}\" dur=\"{}\" "
            "fill=\"hold\"/>{}<p:attrNameLst><p:attrName>ppt_x</p:attrName><p:attrName>ppt_y</p:attrName></p:attrNameLst>"
            "</p:cBhvr></p:animMotion>",
            path, take_node_id(next_id), duration, target);
    };
    std::string children;
    if (animation.motion_path) {
        children = motion(path_attribute(animation.motion_path->raw));
    } else if (category == C::Entrance || category == C::Media) {
        const std::uint32_t set_id = take_node_id(next_id);
        const std::uint32_t effect_node = take_node_id(next_id);
        children = visibility(set_id, 0, "visible") +
                   fmt::format("<p:animEffect transition=\"in\" filter=\"{}\"><p:cBhvr><p:cTn id=\"{}\" dur=\"{}\"/>{}"
                               "</p:cBhvr></p:animEffect>",
                               filter, effect_node, duration, target);
    } else if (category == C::Emphasis && animation.kind == K::Spin) {
        children = fmt::format("<p:animRot by=\"21600000\"><p:cBhvr><p:cTn id=\"{}\" dur=\"{}\" fill=\"hold\"/>{}"
                               "<p:attrNameLst><p:attrName>r</p:attrName></p:attrNameLst></p:cBhvr></p:animRot>",
                               take_node_id(next_id), duration, target);
    } else if (category == C::Emphasis) {
        const int scale = animation.kind == K::Grow ? 150000 : animation.kind == K::Shrink ? 50000 : 100000;
        children = fmt::format("<p:animScale><p:cBhvr><p:cTn id=\"{}\" dur=\"{}\" fill=\"hold\"/>{}</p:cBhvr>"
                               "<p:by x=\"{}\" y=\"{}\"/></p:animScale>",
                               take_node_id(next_id), duration, target, scale, scale);
    } else if (category == C::Exit) {
        const std::uint32_t effect_node = take_node_id(next_id);
        const std::uint32_t set_id = take_node_id(next_id);
        children = fmt::format("<p:animEffect transition=\"out\" filter=\"{}\"><p:cBhvr><p:cTn id=\"{}\" dur=\"{}\"/>{}"
                               "</p:cBhvr></p:animEffect>",
                               filter, effect_node, duration, target) +
                   visibility(set_id, duration - 1, "hidden");
    } else {
        children = motion("M 0 0 L 0.25 0 E");
    }
    const std::uint32_t subtype = animation.kind == K::Fly || animation.kind == K::Wipe ? 4 : 0;
    return fmt::format("<p:par><p:cTn id=\"{}\" presetID=\"{}\" presetClass=\"{}\" presetSubtype=\"{}\" fill=\"hold\"{} "
                       "nodeType=\"{}\"><p:stCondLst><p:cond delay=\"{}\"/></p:stCondLst><p:childTnLst>{}</p:childTnLst>"
                       "</p:cTn></p:par>",
                       effect_id, builtin_preset_id(animation.kind, category), preset_class_of(category), subtype,
                       group_id ? fmt::format(" grpId=\"{}\"", *group_id) : std::string(), node_type_of(animation.trigger),
                       animation.delay_ms, children);
}

}  // namespace

AnimationCategory effective_category(const ShapeAnimation& animation) {
    if (animation.category != C::Entrance) return animation.category;
    switch (animation.kind) {
        case K::Spin: case K::Grow: case K::Shrink: case K::Pulse: case K::Transparency: case K::FillColor:
        case K::FontColor: case K::LineColor: case K::Teeter:
            return C::Emphasis;
        case K::MotionPath: case K::PathArc: case K::PathCurve: case K::PathCustom:
            return C::MotionPath;
        default:
            return C::Entrance;
    }
}

std::string build_effect_xml(const ShapeAnimation& animation, std::uint32_t shape_id,
                             std::optional<std::uint32_t> group_id, std::uint32_t& next_id) {
    const AnimationCategory category = effective_category(animation);
    if (const auto source = preset_effect_template(animation.kind, category)) {
        return patch_template(*source, animation, shape_id, group_id, next_id);
    }
    return builtin_effect(animation, category, shape_id, group_id, next_id);
}

}  // namespace ondrel::slides
