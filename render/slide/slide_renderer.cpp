#include "render/slide/slide_renderer.hpp"

#include <cmath>
#include <numbers>

#include "render/effects/fill.hpp"
#include "render/effects/shape_effects.hpp"
#include "render/effects/sp3d.hpp"
#include "render/geometry/geometry_items.hpp"
#include "render/geometry/preset_geometry.hpp"
#include "render/render_context.hpp"
#include "render/slide/animation.hpp"
#include "render/slide/blip_placement.hpp"
#include "render/slide/paint_visibility.hpp"
#include "render/slide/table_items.hpp"
#include "render/slide/text_body.hpp"

namespace ondrel::render {
namespace {

bool is_identity(const item::PushTransform& m) {
    return std::abs(m.a - 1) < 1e-9 && std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 && std::abs(m.d - 1) < 1e-9 &&
           std::abs(m.e) < 1e-9 && std::abs(m.f) < 1e-9;
}

// Quarter turns carrying a vertical text's layout box (width and height exchanged) onto the
// shape's box: clockwise puts its top left at the shape's top right, counter-clockwise at the
// shape's bottom left.
item::PushTransform quarter_turn(const BoxF& box, TextVert vert) {
    const double angle = vert == TextVert::Vert ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    const double cos = std::cos(angle), sin = std::sin(angle);
    if (vert == TextVert::Vert) return {cos, sin, -sin, cos, box.x + box.y + box.w, box.y - box.x};
    return {cos, sin, -sin, cos, box.x - box.y, box.x + box.y + box.h};
}

class SlidePainter {
public:
    SlidePainter(const SlideLayoutInput& slide, std::shared_ptr<const FontList> fonts)
        : slide_(slide), emu_per_px_(914400.0 / slide.dpi) {
        context_.font_collection = std::move(fonts);
    }

    void draw(const FlatShape& flat);

    RenderOutput finish() {
        RenderOutput out;
        out.pages.push_back({std::move(items_), page_width(), page_height()});
        out.font_list = std::move(context_.font_list);
        out.images = std::move(images_);
        out.glyph_outline_table = std::move(context_.glyph_outline_table);
        out.color_table = std::move(context_.color_table);
        out.text_style_table = std::move(context_.text_style_table);
        return out;
    }

private:
    double px(std::int64_t emu) const { return static_cast<double>(emu) / emu_per_px_; }
    double page_width() const { return px(slide_.slide_w_emu); }
    double page_height() const { return px(slide_.slide_h_emu); }
    void push_picture(const ShapeWithText& shape, const BlipFill& blip, const BlipPlacement& placement,
                      const std::vector<ShapePath>& custom, const BoxF& box);
    void push_text(const PlacedText& text, bool vertical, TextVert vert, const BoxF& box);

    const SlideLayoutInput& slide_;
    double emu_per_px_;
    RenderContext context_;
    ImageTable images_;
    std::vector<DisplayItem> items_;
};

void SlidePainter::draw(const FlatShape& flat) {
    const ShapeWithText& shape = *flat.source;
    const std::size_t start = items_.size();
    const std::optional<TrackState> animation =
        combine_tracks(slide_.animation, flat.shape_index, slide_.time_ms, page_width(), page_height());
    const double x = px(flat.x), y = px(flat.y), w = px(flat.w), h = px(flat.h);
    const item::PushTransform matrix = shape_matrix(x, y, w, h, flat.rot_60k, flat.flip_h, flat.flip_v);
    const Paint fill = resolve_fill(shape.base.style.fill, slide_.theme);
    std::optional<Stroke> line = resolve_line(shape.base.style.line, slide_.theme, emu_per_px_);
    std::optional<Paint> overlay;
    if (shape.sp3d_xml) {
        const Sp3dProps sp3d = parse_sp3d(*shape.sp3d_xml);
        if (auto contour = contour_stroke(sp3d, slide_.theme, emu_per_px_)) line = std::move(contour);
        if (sp3d.bevel_t) overlay = bevel_overlay_paint();
    }
    const bool needs_transform = animation || !is_identity(matrix);

    // Read once as a plain value: a vertical kind travels with a flag rather than an optional.
    const bool vertical = shape.text && shape.text->vert.has_value();
    const TextVert vert = vertical ? *shape.text->vert : TextVert::Vert;
    PlacedText text;
    if (shape.text) {
        const BoxF layout_box = vertical ? BoxF{x, y, h, w} : BoxF{x, y, w, h};
        text = place_text_body(context_, *shape.text, layout_box, slide_.dpi);
    }
    const double h_eff = text.grown && !vertical ? text.needed_height_px : h;
    const BoxF box{x, y, w, h_eff};

    std::vector<DisplayItem> table;
    if (shape.table) table = table_items(*shape.table, x, y, emu_per_px_, slide_.theme, context_, slide_.dpi);

    const bool paint_shows = paint_visible(fill) || (line && paint_visible(line->paint));
    const auto* blip = std::get_if<fill::Blip>(&shape.base.style.fill);
    BlipPlacement placement;
    if (blip) placement = place_blip_fill(blip->blip, box, slide_.dpi);
    const bool shows_something =
        paint_shows || !placement.images.empty() || !text.items.empty() || !table.empty();

    if (needs_transform) {
        items_.emplace_back(animation ? animated_matrix(matrix, *animation, x, y, w, h_eff) : matrix);
    }
    if (shows_something) {
        for (EffectEntry& entry :
             build_effect_entries(shape.base.effects, {x, y, w, h_eff}, slide_.theme, slide_.dpi)) {
            items_.emplace_back(item::ShapeEffect{std::move(entry)});
        }
    }
    std::vector<ShapePath> custom;
    if (shape.cust_geom) custom = eval_guides(*shape.cust_geom, box);
    if (blip && !placement.images.empty()) push_picture(shape, blip->blip, placement, custom, box);
    const auto preset = static_cast<std::uint64_t>(shape.base.preset.kind);
    if (paint_shows || shape.base.effects.empty()) {
        push_geometry_items(items_, custom, preset, shape.base.preset.value, box, fill, line);
    }
    if (overlay && paint_shows) {
        push_geometry_items(items_, custom, preset, shape.base.preset.value, box, *overlay, std::nullopt);
    }
    if (!text.items.empty()) push_text(text, vertical, vert, BoxF{x, y, w, h});
    for (DisplayItem& item : table) items_.push_back(std::move(item));
    if (needs_transform) items_.emplace_back(item::PopTransform{});
    if (animation && animation->opacity < 1) fade_items(items_, start, animation->opacity, context_.color_table);
}

void SlidePainter::push_picture(const ShapeWithText& shape, const BlipFill& blip, const BlipPlacement& placement,
                                const std::vector<ShapePath>& custom, const BoxF& box) {
    std::optional<std::string> outline;
    if (!custom.empty()) {
        std::string joined;
        for (const ShapePath& path : custom) {
            if (!path.fill) continue;
            if (!joined.empty()) joined += ' ';
            joined += path.d;
        }
        if (!joined.empty()) outline = std::move(joined);
    } else if (shape.base.preset.kind != ShapePreset::Rect) {
        outline = build_preset_path(static_cast<std::uint64_t>(shape.base.preset.kind), shape.base.preset.value, box);
    }
    const std::uint32_t image = intern_image(images_, blip.image_id, {});
    int clips = 0;
    if (outline) {
        items_.emplace_back(item::PushClipPath{std::move(*outline)});
        ++clips;
    }
    if (placement.clip) {
        const BoxF& c = *placement.clip;
        items_.emplace_back(item::PushClipRect{c.x, c.y, c.w, c.h});
        ++clips;
    }
    for (const BoxF& r : placement.images) items_.emplace_back(item::Picture{r.x, r.y, r.w, r.h, placement.alpha, image});
    for (int i = 0; i < clips; ++i) items_.emplace_back(item::PopClip{});
}

void SlidePainter::push_text(const PlacedText& text, bool vertical, TextVert vert, const BoxF& box) {
    if (vertical) items_.emplace_back(quarter_turn(box, vert));
    for (const FillRect& r : text.rects) items_.emplace_back(decoration_rect(r));
    items_.emplace_back(item::GlyphRun{text.items});
    if (vertical) items_.emplace_back(item::PopTransform{});
}

}  // namespace

item::PushTransform shape_matrix(double x, double y, double w, double h, std::int64_t rot_60k, bool flip_h,
                                 bool flip_v) {
    const double cx = x + w / 2, cy = y + h / 2;
    const double theta = static_cast<double>(rot_60k) / 60000.0 * 0.017453292519943295;
    const double sx = flip_h ? -1 : 1, sy = flip_v ? -1 : 1;
    item::PushTransform m;
    m.a = sx * std::cos(theta);
    m.b = sx * std::sin(theta);
    m.c = -sy * std::sin(theta);
    m.d = sy * std::cos(theta);
    m.e = cx - (m.a * cx + m.c * cy);
    m.f = cy - (m.b * cx + m.d * cy);
    return m;
}

RenderOutput render_shapes(std::span<const FlatShape> shapes, const SlideLayoutInput& slide,
                           std::shared_ptr<const FontList> fonts) {
    SlidePainter painter(slide, std::move(fonts));
    for (const FlatShape& shape : shapes) painter.draw(shape);
    return painter.finish();
}

RenderOutput render_slide(const SlideLayoutInput& slide, std::shared_ptr<const FontList> fonts) {
    std::vector<FlatShape> flat;
    flat.reserve(slide.shapes.size());
    flatten_shapes(slide.shapes, std::nullopt, std::nullopt, flat);
    return render_shapes(flat, slide, std::move(fonts));
}

}  // namespace ondrel::render
