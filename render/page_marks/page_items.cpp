#include "render/page_marks/page_items.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/layout/rotated_extent.hpp"

namespace ondrel::render {

void append_page_glyphs(std::vector<GlyphPlacement>& glyphs, const LaidOutBlock& block, double x,
                        double y) {
    for (const PositionedGlyph& g : block.glyphs) {
        glyphs.push_back({g.x + x, g.y + y, g.glyph_index, g.color_index, g.char_index});
    }
}

item::Rect rect_item(const FillRect& rect, double x, double y) {
    item::Rect out;
    out.fill = paint::Solid{rect.color};
    out.x = rect.x + x;
    out.y = rect.y + y;
    out.w = rect.width;
    out.h = rect.height;
    return out;
}

namespace {

std::uint32_t intern_key(ImageTable& images, const std::string& key, const std::string& data) {
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    return intern_image(images, key, bytes);
}

item::Picture picture_item(double x, double y, double w, double h, std::uint32_t image) {
    return item::Picture{x, y, w, h, 1.0, image};
}

}  // namespace

void emit_frame_items(const LaidOutFrame& frame, double x, double y, ImageTable& images,
                      std::uint32_t image_base, std::vector<DisplayItem>& items,
                      std::vector<GlyphPlacement>& glyphs) {
    for (const FillRect& r : frame.rects) items.emplace_back(rect_item(r, x, y));
    const std::vector<ImageEntry>& sources = frame.picture_sources.entries;
    for (const PicturePlacement& p : frame.pictures) {
        if (p.image >= sources.size()) continue;
        const ImageEntry& source = sources[p.image];
        const std::uint32_t id = intern_image(images, source.key, source.bytes);
        items.emplace_back(picture_item(p.x + x, p.y + y, p.width, p.height, image_base + id));
    }
    double top = y;
    for (const LaidOutBlock& block : frame.blocks) {
        for (const FillRect& r : block.shading_rects) items.emplace_back(rect_item(r, x, top));
        for (const PlacedImage& p : block.images) {
            const std::uint32_t id = intern_key(images, p.image_id, p.mime_type);
            items.emplace_back(picture_item(p.x + x, p.y + top, p.width, p.height, image_base + id));
        }
        for (const FillRect& r : block.rects) items.emplace_back(rect_item(r, x, top));
        append_page_glyphs(glyphs, block, x, top);
        top += block.height;
    }
}

void push_picture_items(std::vector<DisplayItem>& items, const PlacedBox& box, std::uint32_t image,
                        const std::optional<Crop>& crop) {
    if (crop) {
        const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
        const double left = finite(crop->left), top = finite(crop->top);
        const double right = finite(crop->right), bottom = finite(crop->bottom);
        const double vx = 1 - left - right, vy = 1 - top - bottom;
        if ((left != 0 || top != 0 || right != 0 || bottom != 0) && vx > 0.001 && vy > 0.001) {
            const double w = box.width / vx, h = box.height / vy;
            items.emplace_back(item::PushClipRect{box.x, box.y, box.width, box.height});
            items.emplace_back(picture_item(box.x - left * w, box.y - top * h, w, h, image));
            items.emplace_back(item::PopClip{});
            return;
        }
    }
    items.emplace_back(picture_item(box.x, box.y, box.width, box.height, image));
}

PlacedBox place_anchor(const ObjectAnchor& anchor, const SectionSetup& page, std::int64_t reference,
                       double dpi) {
    AnchoredObjectPosition position;
    if (anchor.horizontal_kind == 1) position.horizontal_offset = anchor.horizontal_offset;
    if (anchor.vertical_kind == 1) position.vertical_offset = anchor.vertical_offset;
    position.width = anchor.cx;
    position.height = anchor.cy;
    position.horizontal_alignment = anchor.horizontal_alignment;
    position.vertical_alignment = anchor.vertical_alignment;
    position.horizontal_frame = anchor.horizontal_reference;
    position.vertical_frame = anchor.vertical_reference;
    const PageFrame frame{page.page_width, page.page_height, page.margin_left, page.margin_right,
                          page.margin_top, page.margin_bottom, reference};
    return place_anchored_object(position, frame, dpi);
}

PlacedBox place_anchored_picture(const ObjectAnchor& anchor, const SectionSetup& page,
                                 double reference_y, double dpi) {
    const double emu_per_px = 914400.0 / dpi;
    const double y_emu = std::round(reference_y * emu_per_px);
    const double lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    std::int64_t reference = 0;
    if (std::isnan(y_emu)) {
        reference = 0;
    } else if (y_emu >= -lowest) {
        reference = std::numeric_limits<std::int64_t>::max();
    } else if (y_emu <= lowest) {
        reference = std::numeric_limits<std::int64_t>::min();
    } else {
        reference = static_cast<std::int64_t>(y_emu);
    }
    PlacedBox box = place_anchor(anchor, page, reference, dpi);
    if (anchor.rotation != 0) {
        const Extent turned = rotated_extent_px(anchor.cx, anchor.cy, anchor.rotation, dpi);
        box.x += (box.width - turned.width) / 2;
        box.y += (box.height - turned.height) / 2;
        box.width = turned.width;
        box.height = turned.height;
    }
    if (anchor.wrap == wrap_top_and_bottom) {
        const std::int64_t top = anchor.distance_top < 1 ? 0 : anchor.distance_top;
        box.y = reference_y + static_cast<double>(top) / emu_per_px;
    }
    return box;
}

}  // namespace ondrel::render
