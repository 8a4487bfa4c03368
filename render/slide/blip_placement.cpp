#include "render/slide/blip_placement.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondrel::render {
namespace {

double opacity_factor(const std::optional<double>& factor) {
    if (!factor || !std::isfinite(*factor)) return 1.0;
    return std::clamp(*factor, 0.0, 1.0);
}

// A count from a ceiling, 0 for negative or not-a-number values, saturating far above the cap.
std::uint64_t tile_count(double value) {
    if (!(value > 0)) return 0;
    if (value >= 1e18) return std::uint64_t{1} << 62;
    return static_cast<std::uint64_t>(value);
}

void place_stretched(const blip_mode::Stretch& stretch, const BlipFill& fill, const BoxF& box,
                     BlipPlacement& out) {
    const RectFrac& f = stretch.fill_rect;
    BoxF picture{box.x + box.w * f.l, box.y + box.h * f.t, box.w * (1 - f.l - f.r), box.h * (1 - f.t - f.b)};
    if (!(picture.w > 0) || !(picture.h > 0)) return;
    if (fill.src_rect) {
        const RectFrac& c = *fill.src_rect;
        const double visible_x = 1 - c.l - c.r, visible_y = 1 - c.t - c.b;
        if (!(visible_x >= 1e-6) || !(visible_y >= 1e-6)) return;
        const double w = picture.w / visible_x, h = picture.h / visible_y;
        picture = {picture.x - c.l * w, picture.y - c.t * h, w, h};
    }
    const std::optional<BoxF> overlap = intersect_rects(box, picture);
    if (!overlap) return;
    const bool inside = picture.x >= overlap->x && picture.y >= overlap->y &&
                        picture.x + picture.w <= overlap->x + overlap->w &&
                        picture.y + picture.h <= overlap->y + overlap->h;
    if (!inside) out.clip = overlap;
    out.images.push_back(picture);
}

void place_tiled(const blip_mode::Tile& tile, const BlipFill& fill, const BoxF& box, double dpi,
                 BlipPlacement& out) {
    const double emu_per_px = 914400.0 / dpi;
    if (fill.src_cx_emu <= 0 || fill.src_cy_emu <= 0) {
        out.warnings.push_back(BlipWarning::TileSizeUnusable);
        return;
    }
    const double tw = static_cast<double>(fill.src_cx_emu) / emu_per_px * tile.sx;
    const double th = static_cast<double>(fill.src_cy_emu) / emu_per_px * tile.sy;
    if (!(tw > 0) || !std::isfinite(tw) || !(th > 0) || !std::isfinite(th)) {
        out.warnings.push_back(BlipWarning::TileSizeUnusable);
        return;
    }
    if (fill.src_rect) out.warnings.push_back(BlipWarning::CropIgnoredWhenTiled);

    static constexpr std::array<std::array<double, 2>, 9> anchors{
        {{0, 0}, {0.5, 0}, {1, 0}, {0, 0.5}, {0.5, 0.5}, {1, 0.5}, {0, 1}, {0.5, 1}, {1, 1}}};
    const auto [ax, ay] = anchors[static_cast<std::size_t>(tile.align) % anchors.size()];
    double x0 = box.x + (box.w - tw) * ax + static_cast<double>(tile.tx_emu) / emu_per_px;
    double y0 = box.y + (box.h - th) * ay + static_cast<double>(tile.ty_emu) / emu_per_px;
    x0 -= std::ceil((x0 - box.x) / tw) * tw;
    y0 -= std::ceil((y0 - box.y) / th) * th;

    const std::uint64_t columns = tile_count(std::ceil((box.x + box.w - x0) / tw));
    const std::uint64_t rows = tile_count(std::ceil((box.y + box.h - y0) / th));
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(columns, rows, &total) || total > max_blip_tiles) {
        out.warnings.push_back(BlipWarning::TooManyTiles);
    }
    const std::uint64_t capped_columns = std::min(columns, max_blip_tiles);
    const std::uint64_t capped_rows = std::min(rows, max_blip_tiles);
    out.images.reserve(static_cast<std::size_t>(std::min(capped_columns * capped_rows, max_blip_tiles)));
    for (std::uint64_t r = 0; r < capped_rows && out.images.size() < max_blip_tiles; ++r) {
        for (std::uint64_t c = 0; c < capped_columns && out.images.size() < max_blip_tiles; ++c) {
            out.images.push_back(
                {x0 + static_cast<double>(c) * tw, y0 + static_cast<double>(r) * th, tw, th});
        }
    }
    out.clip = box;
}

}  // namespace

std::optional<BoxF> intersect_rects(const BoxF& a, const BoxF& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const double right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (!(right - x > 0) || !(bottom - y > 0)) return std::nullopt;
    return BoxF{x, y, right - x, bottom - y};
}

BlipPlacement place_blip_fill(const BlipFill& fill, const BoxF& box, double dpi) {
    BlipPlacement out;
    out.alpha = opacity_factor(fill.alpha_mod_fix) * opacity_factor(fill.alpha);
    if (!std::isfinite(box.w) || !(box.w > 0) || !(box.h > 0) || !std::isfinite(box.h)) return out;
    if (fill.image_id.empty()) {
        out.warnings.push_back(BlipWarning::PictureMissing);
        return out;
    }
    if (!(out.alpha > 0)) return out;
    if (const auto* stretch = std::get_if<blip_mode::Stretch>(&fill.mode)) {
        place_stretched(*stretch, fill, box, out);
    } else {
        place_tiled(std::get<blip_mode::Tile>(fill.mode), fill, box, dpi, out);
    }
    return out;
}

}  // namespace ondrel::render
