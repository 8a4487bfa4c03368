#include "render/effects/shape_effects.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "render/effects/color.hpp"

namespace ondrel::render {
namespace {

serde::Json number(double value) { return std::isfinite(value) ? serde::Json(value) : serde::Json(); }

EffectEntry entry(std::string_view name, const EffectFrame& bounds) {
    EffectEntry e;
    e.name = name;
    e.x = bounds.x;
    e.y = bounds.y;
    e.w = bounds.w;
    e.h = bounds.h;
    return e;
}

EffectFrame grown(const EffectFrame& f, double by) { return {f.x - by, f.y - by, f.w + 2 * by, f.h + 2 * by}; }

// From the smaller left and top edges to the larger right and bottom edges.
EffectFrame united(const EffectFrame& a, const EffectFrame& b) {
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

// Blur and offsets of a shadow or a reflection.
void offset_params(EffectEntry& e, double blur, double dx, double dy) {
    e.params.push_member("blurPx", number(blur));
    e.params.push_member("offsetXPx", number(dx));
    e.params.push_member("offsetYPx", number(dy));
}

class EntryBuilder {
public:
    EntryBuilder(const EffectFrame& frame, const Theme& theme, double dpi)
        : frame_(frame), theme_(theme), emu_per_px_(914400.0 / dpi) {}

    void add(const EffectSpec& requested, std::vector<EffectEntry>& out) const {
        std::visit([&](const auto& effect) { add_one(effect, out); }, requested);
    }

private:
    double px(std::int64_t emu) const { return static_cast<double>(std::max<std::int64_t>(emu, 0)) / emu_per_px_; }
    static double radians(std::int64_t dir_60k) {
        return static_cast<double>(dir_60k) / 60000.0 * 0.017453292519943295;
    }
    Rgba color(const ColorSpec& wanted) const { return resolve_color(wanted, theme_); }

    void add_one(const effect::OuterShadow& s, std::vector<EffectEntry>& out) const {
        const double d = px(s.dist_emu), theta = radians(s.dir_60k);
        out.push_back(outer_shadow_entry(px(s.blur_emu), std::cos(theta) * d, std::sin(theta) * d, color(s.color), frame_));
    }
    void add_one(const effect::PresetShadow& s, std::vector<EffectEntry>& out) const {
        const double d = px(s.dist_emu), theta = radians(s.dir_60k);
        out.push_back(outer_shadow_entry(0, std::cos(theta) * d, std::sin(theta) * d, color(s.color), frame_));
    }
    void add_one(const effect::InnerShadow& s, std::vector<EffectEntry>& out) const {
        const double d = px(s.dist_emu), theta = radians(s.dir_60k);
        EffectEntry e = entry("innerShadow", frame_);
        offset_params(e, px(s.blur_emu), std::cos(theta) * d, std::sin(theta) * d);
        e.params.push_member("color", rgba_to_json(color(s.color)));
        out.push_back(std::move(e));
    }
    void add_one(const effect::Glow& g, std::vector<EffectEntry>& out) const {
        const double r = px(g.radius_emu);
        EffectEntry e = entry("glow", grown(frame_, r));
        e.params.push_member("radiusPx", number(r));
        e.params.push_member("color", rgba_to_json(color(g.color)));
        out.push_back(std::move(e));
    }
    void add_one(const effect::SoftEdge& s, std::vector<EffectEntry>& out) const {
        EffectEntry e = entry("softEdge", frame_);
        e.params.push_member("radiusPx", number(px(s.radius_emu)));
        out.push_back(std::move(e));
    }
    void add_one(const effect::Blur& b, std::vector<EffectEntry>& out) const {
        const double r = px(b.radius_emu);
        EffectEntry e = entry("blur", b.grow ? grown(frame_, r) : frame_);
        e.params.push_member("radiusPx", number(r));
        e.params.push_member("grow", serde::Json(b.grow));
        out.push_back(std::move(e));
    }
    void add_one(const effect::Reflection& r, std::vector<EffectEntry>& out) const {
        const double b = px(r.blur_emu), d = px(r.dist_emu), theta = radians(r.dir_60k);
        const double dx = std::cos(theta) * d, dy = std::sin(theta) * d;
        // The mirrored copy lies below the shape, starting at its bottom edge moved by the offset.
        const EffectFrame copy{frame_.x + dx - b, frame_.y + frame_.h + dy - b, frame_.w + 2 * b, frame_.h + 2 * b};
        EffectEntry e = entry("reflection", united(frame_, copy));
        offset_params(e, b, dx, dy);
        e.params.push_member("startAlpha", number(std::clamp(r.start_alpha, 0.0, 1.0)));
        e.params.push_member("endAlpha", number(std::clamp(r.end_alpha, 0.0, 1.0)));
        out.push_back(std::move(e));
    }
    void add_one(const effect::Unsupported&, std::vector<EffectEntry>&) const {}

    EffectFrame frame_;
    const Theme& theme_;
    double emu_per_px_;
};

}  // namespace

serde::Json rgba_to_json(Rgba c) {
    serde::Json out = serde::Json::object_as_written();
    out.push_member("r", c.r);
    out.push_member("g", c.g);
    out.push_member("b", c.b);
    out.push_member("a", c.a);
    return out;
}

EffectEntry outer_shadow_entry(double blur, double dx, double dy, Rgba color, const EffectFrame& frame) {
    const double b = std::max(blur, 0.0);
    const EffectFrame shadow{frame.x + dx - b, frame.y + dy - b, frame.w + 2 * b, frame.h + 2 * b};
    EffectEntry e = entry("outerShadow", united(frame, shadow));
    offset_params(e, blur, dx, dy);
    e.params.push_member("color", rgba_to_json(color));
    return e;
}

std::vector<EffectEntry> build_effect_entries(std::span<const EffectSpec> effects, const EffectFrame& frame,
                                              const Theme& theme, double dpi) {
    std::vector<EffectEntry> out;
    out.reserve(effects.size());
    const EntryBuilder builder(frame, theme, dpi);
    for (const EffectSpec& requested : effects) builder.add(requested, out);
    return out;
}

}  // namespace ondrel::render
