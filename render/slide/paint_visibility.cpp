#include "render/slide/paint_visibility.hpp"

#include <algorithm>

#include "render/effects/fill.hpp"

namespace ondrel::render {

bool paint_visible(const Paint& paint) {
    if (const auto* solid = std::get_if<paint::Solid>(&paint)) return solid->color.a > 0;
    if (const auto* gradient = std::get_if<paint::Gradient>(&paint)) {
        return std::any_of(gradient->stops.begin(), gradient->stops.end(),
                           [](const PaintStop& stop) { return stop.color.a > 0; });
    }
    return std::holds_alternative<paint::Reference>(paint);
}

std::optional<Stroke> resolve_line(const std::optional<LineSpec>& line, const Theme& theme, double emu_per_px) {
    if (!line) return std::nullopt;
    Paint paint = resolve_fill(line->fill, theme);
    if (std::holds_alternative<paint::None>(paint)) return std::nullopt;
    return Stroke{std::move(paint), static_cast<double>(std::max<std::int64_t>(line->width_emu, 0)) / emu_per_px};
}

item::Rect decoration_rect(const FillRect& rect) {
    return item::Rect{paint::Solid{rect.color}, std::nullopt, 0, rect.x, rect.y, rect.width, rect.height};
}

}  // namespace ondrel::render
