#include "slides/theme/theme_colors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/xml/reader.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

std::string_view default_slot(std::string_view name) {
    if (name == "bg1") return "lt1";
    if (name == "tx1") return "dk1";
    if (name == "bg2") return "lt2";
    if (name == "tx2") return "dk2";
    return name;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

double hue_to_rgb(double p, double q, double t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

}  // namespace

std::optional<std::string> resolve_scheme_color(const ThemeColors& colors, std::string_view name) {
    std::string_view slot = name;
    if (const auto mapped = colors.clr_map.find(name); mapped != colors.clr_map.end()) slot = mapped->second;
    slot = default_slot(slot);
    const auto found = colors.scheme.find(slot);
    if (found == colors.scheme.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> apply_luminance(std::string_view color, std::optional<std::int64_t> lum_mod,
                                           std::optional<std::int64_t> lum_off) {
    while (!color.empty() && color.front() == '#') color.remove_prefix(1);
    if (color.size() != 6) return std::nullopt;
    std::array<double, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int hi = hex_digit(color[2 * i]);
        const int lo = hex_digit(color[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        rgb[i] = (hi * 16 + lo) / 255.0;
    }
    const double max = std::max({rgb[0], rgb[1], rgb[2]});
    const double min = std::min({rgb[0], rgb[1], rgb[2]});
    double h = 0.0;
    double s = 0.0;
    double l = (max + min) / 2.0;
    if (max != min) {
        const double d = max - min;
        s = l > 0.5 ? d / (2.0 - max - min) : d / (max + min);
        if (max == rgb[0]) {
            h = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6.0 : 0.0);
        } else if (max == rgb[1]) {
            h = (rgb[2] - rgb[0]) / d + 2.0;
        } else {
            h = (rgb[0] - rgb[1]) / d + 4.0;
        }
        h /= 6.0;
    }
    l = l * (lum_mod ? static_cast<double>(*lum_mod) / 100000.0 : 1.0) +
        (lum_off ? static_cast<double>(*lum_off) / 100000.0 : 0.0);
    l = std::clamp(l, 0.0, 1.0);
    std::array<double, 3> out{l, l, l};
    if (s != 0.0) {
        const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
        const double p = 2.0 * l - q;
        out = {hue_to_rgb(p, q, h + 1.0 / 3.0), hue_to_rgb(p, q, h), hue_to_rgb(p, q, h - 1.0 / 3.0)};
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", static_cast<unsigned>(std::lround(out[0] * 255.0)),
                  static_cast<unsigned>(std::lround(out[1] * 255.0)), static_cast<unsigned>(std::lround(out[2] * 255.0)));
    return std::string(buffer, 6);
}

ThemeColors parse_color_scheme(std::string_view theme_xml) {
    ThemeColors colors;
    xml::Reader reader(theme_xml);
    std::size_t scheme_depth = 0;  // reader depth of the open clrScheme, 0 outside
    std::string slot;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        const bool start = event->kind == xml::EventKind::StartTag;
        const bool empty = event->kind == xml::EventKind::EmptyTag;
        if (event->kind == xml::EventKind::EndTag) {
            if (scheme_depth != 0 && reader.depth() < scheme_depth) break;  // the scheme closed
            if (scheme_depth != 0 && reader.depth() == scheme_depth) slot.clear();
            continue;
        }
        if (!start && !empty) continue;
        const std::string_view local = xml_local_name(event->name);
        if (scheme_depth == 0) {
            if (start && local == "clrScheme") scheme_depth = reader.depth();
            continue;
        }
        if (start && reader.depth() == scheme_depth + 1) {
            slot = std::string(local);
            continue;
        }
        if (slot.empty() || colors.scheme.contains(slot)) continue;
        std::optional<std::string> value;
        if (local == "srgbClr") value = find_attr(*event, "val");
        if (local == "sysClr") value = find_attr(*event, "lastClr");
        if (value) colors.scheme.emplace(slot, std::move(*value));
    }
    return colors;
}

}  // namespace ondrel::slides
