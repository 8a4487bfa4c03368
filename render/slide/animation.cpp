#include "render/slide/animation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "render/float.hpp"

namespace ondrel::render {
namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();
// The pulse's peak over the plain size, computed as the difference so that it carries the same
// last bits as every other renderer of this pulse (0.19999999999999996).
const double pulse_factor = 1.2 - 1.0;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::uint8_t fade_alpha(std::uint8_t alpha, double opacity) {
    const double faded = static_cast<double>(round_to_i64(static_cast<double>(alpha) * opacity));
    return static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, faded)));
}

void fade_paint(Paint& paint, double opacity) {
    if (auto* solid = std::get_if<paint::Solid>(&paint)) {
        solid->color.a = fade_alpha(solid->color.a, opacity);
    } else if (auto* gradient = std::get_if<paint::Gradient>(&paint)) {
        for (PaintStop& stop : gradient->stops) stop.color.a = fade_alpha(stop.color.a, opacity);
    }
}

}  // namespace

double track_progress(const ShapeTrack& track, double time_ms) {
    if (!(track.duration_ms > 0)) return time_ms < track.start_ms ? 0.0 : 1.0;
    return clamp01((time_ms - track.start_ms) / track.duration_ms);
}

double ease(Easing easing, double e) {
    switch (easing) {
        case Easing::Linear: return e;
        case Easing::EaseIn: return e * e * e;
        case Easing::EaseOut: return 1 - (1 - e) * (1 - e) * (1 - e);
        case Easing::EaseInOut: {
            if (e < 0.5) return 4 * e * e * e;
            const double u = 2 - 2 * e;
            return 1 - u * u * u / 2;
        }
    }
    return e;
}

std::pair<double, double> point_along_path(std::span<const std::pair<double, double>> points, double fraction) {
    if (points.empty()) return {0, 0};
    if (points.size() == 1) return points.front();
    std::vector<double> lengths(points.size() - 1);
    double total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        lengths[i] = std::hypot(points[i + 1].first - points[i].first, points[i + 1].second - points[i].second);
        total += lengths[i];
    }
    if (!(total > epsilon)) return points.front();
    const double target = clamp01(fraction) * total;
    double walked = 0;
    std::size_t segment = 0;
    for (; segment + 1 < lengths.size(); ++segment) {
        if (walked + lengths[segment] >= target) break;
        walked += lengths[segment];
    }
    const double length = lengths[segment];
    double t = std::max((target - walked) / length, 0.0);
    if (length <= epsilon || t > 1) t = 1;
    const auto& [x0, y0] = points[segment];
    const auto& [x1, y1] = points[segment + 1];
    return {x0 + t * (x1 - x0), y0 + t * (y1 - y0)};
}

TrackState evaluate_track(const ShapeTrack& track, double time_ms, double ref_width, double ref_height) {
    const double e = ease(track.easing, track_progress(track, time_ms));
    const double p = clamp01(e);
    TrackState state;
    // An entrance runs its style forwards from nothing; an exit runs the same style backwards.
    const auto styled = [&state](EffectStyle style, double shown) {
        state.opacity = shown;
        switch (style) {
            case EffectStyle::Fade: break;
            case EffectStyle::Fly: state.dy = (1 - shown) * 40; break;
            case EffectStyle::Zoom: state.scale = 0.7 * shown + 0.3; break;
            case EffectStyle::Spin: state.rotation = -180 * (1 - shown); break;
        }
    };
    switch (track.effect.index()) {
        case effect_entrance: styled(std::get<effect_entrance>(track.effect), p); break;
        case effect_exit: styled(std::get<effect_exit>(track.effect), 1 - p); break;
        case 2: state.scale = 1 + pulse_factor * std::sin(std::numbers::pi * e); break;
        default: {
            const auto& path = std::get<MotionPath>(track.effect);
            const auto [x, y] = point_along_path(path.points, e);
            state.dx = x * ref_width;
            state.dy = y * ref_height;
            break;
        }
    }
    return state;
}

std::optional<TrackState> combine_tracks(std::span<const ShapeTrack> tracks, std::uint64_t shape_index,
                                         double time_ms, double ref_width, double ref_height) {
    std::optional<TrackState> combined;
    for (const ShapeTrack& track : tracks) {
        if (track.shape_index != shape_index) continue;
        const TrackState t = evaluate_track(track, time_ms, ref_width, ref_height);
        if (!combined) {
            combined = t;
            continue;
        }
        combined->opacity *= t.opacity;
        combined->dx += t.dx;
        combined->dy += t.dy;
        combined->scale *= t.scale;
        combined->rotation += t.rotation;
    }
    return combined;
}

item::PushTransform animated_matrix(const item::PushTransform& m, const TrackState& state, double x, double y,
                                    double w, double h) {
    const double s = state.scale;
    const double phi = state.rotation * 0.017453292519943295;
    const double ox = x + w / 2, oy = y + h / 2;
    const double aa = s * std::cos(phi), ab = s * std::sin(phi), ac = -s * std::sin(phi), ad = s * std::cos(phi);
    const double ae = ox + state.dx - (aa * ox + ac * oy);
    const double af = oy + state.dy - (ab * ox + ad * oy);
    return {aa * m.a + ac * m.b, ab * m.a + ad * m.b, aa * m.c + ac * m.d,
            ab * m.c + ad * m.d, aa * m.e + ac * m.f + ae, ab * m.e + ad * m.f + af};
}

void fade_items(std::vector<DisplayItem>& items, std::size_t first, double opacity, ColorTable& colors) {
    if (std::isnan(opacity)) return;
    for (std::size_t i = first; i < items.size(); ++i) {
        DisplayItem& item = items[i];
        if (auto* run = std::get_if<item::GlyphRun>(&item)) {
            for (GlyphPlacement& glyph : run->placements) {
                if (glyph.color >= colors.colors().size()) continue;
                Rgba color = colors.colors()[glyph.color];
                color.a = fade_alpha(color.a, opacity);
                glyph.color = colors.intern(color);
            }
        } else if (auto* rect = std::get_if<item::Rect>(&item)) {
            fade_paint(rect->fill, opacity);
            if (rect->stroke) fade_paint(*rect->stroke, opacity);
        } else if (auto* path = std::get_if<item::Path>(&item)) {
            if (path->fill) fade_paint(*path->fill, opacity);
            if (path->stroke) fade_paint(*path->stroke, opacity);
        } else if (auto* picture = std::get_if<item::Picture>(&item)) {
            picture->opacity *= opacity;
        }
    }
}

}  // namespace ondrel::render
