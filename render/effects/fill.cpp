#include "render/effects/fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/float.hpp"
#include "render/effects/color.hpp"
#include "render/float.hpp"

namespace ondrel::render {
namespace {

struct PatternWeight {
    std::string_view name;
    double weight;
};

constexpr PatternWeight pattern_weights[] = {
    {"pct5", 0.05},   {"pct10", 0.1},    {"dotGrid", 0.1},   {"pct20", 0.2},   {"pct25", 0.25},
    {"ltHorz", 0.25}, {"ltVert", 0.25},  {"ltUpDiag", 0.25}, {"ltDnDiag", 0.25}, {"smGrid", 0.25},
    {"pct30", 0.3},   {"pct40", 0.4},    {"horz", 0.4},      {"vert", 0.4},    {"upDiag", 0.4},
    {"dnDiag", 0.4},  {"pct50", 0.5},    {"pct60", 0.6},     {"pct70", 0.7},   {"pct75", 0.75},
    {"narHorz", 0.75}, {"narVert", 0.75}, {"pct80", 0.8},    {"pct90", 0.9},
};

std::uint8_t blend_channel(double w, std::uint8_t fg, std::uint8_t bg) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_to_i64(w * fg + (1 - w) * bg), 0, 255));
}

Paint gradient_paint(const fill::Gradient& g, const Theme& theme) {
    if (g.stops.empty()) return paint::None{};
    std::vector<PaintStop> stops;
    stops.reserve(g.stops.size());
    for (const GradStop& s : g.stops) {
        const double pos = std::isnan(s.pos) ? 0.0 : std::clamp(s.pos, 0.0, 1.0);
        stops.push_back({pos, resolve_color(s.color, theme)});
    }
    if (stops.size() == 1) return paint::Solid{stops.front().color};
    std::stable_sort(stops.begin(), stops.end(), [](const PaintStop& a, const PaintStop& b) {
        return total_cmp(a.position, b.position) < 0;
    });
    paint::Gradient out;
    out.stops = std::move(stops);
    out.angle_deg = g.angle_deg;
    const auto& f = g.fill_to_rect;
    if (f && std::isfinite(f->l) && std::isfinite(f->t) && std::isfinite(f->r) && std::isfinite(f->b)) {
        const double cx = std::clamp((f->l + (1 - f->r)) * 0.5, 0.0, 1.0);
        const double cy = std::clamp((f->t + (1 - f->b)) * 0.5, 0.0, 1.0);
        out.focus_x = cx;
        out.focus_y = cy;
        out.radius = std::max({cx, 1 - cx, cy, 1 - cy});
    }
    out.radial = g.radial;
    out.radius_from_larger_side = g.path_shape == PathShade::Circle;
    return out;
}

}  // namespace

double pattern_foreground_weight(std::string_view preset) {
    for (const PatternWeight& p : pattern_weights) {
        if (p.name == preset) return p.weight;
    }
    return 0.5;
}

Paint resolve_fill(const Fill& fill, const Theme& theme) {
    if (const auto* solid = std::get_if<fill::Solid>(&fill)) return paint::Solid{resolve_color(solid->color, theme)};
    if (const auto* ref = std::get_if<fill::Ref>(&fill)) return paint::Reference{ref->id};
    if (const auto* gradient = std::get_if<fill::Gradient>(&fill)) return gradient_paint(*gradient, theme);
    if (const auto* pattern = std::get_if<fill::Pattern>(&fill)) {
        const double w = pattern_foreground_weight(pattern->preset);
        const Rgba f = resolve_color(pattern->fg, theme);
        const Rgba b = resolve_color(pattern->bg, theme);
        return paint::Solid{{blend_channel(w, f.r, b.r), blend_channel(w, f.g, b.g), blend_channel(w, f.b, b.b),
                             blend_channel(w, f.a, b.a)}};
    }
    return paint::None{};  // none, and picture fills, which are placed as pictures
}

}  // namespace ondrel::render
