#include "render/geometry/geometry_items.hpp"

#include "render/geometry/preset_geometry.hpp"

namespace ondrel::render {
namespace {

// Rect and Path items share the member names of their line and box.
template <typename Item>
void place(Item& item, const BoxF& box, const std::optional<Stroke>& line) {
    if (line) {
        item.stroke = line->paint;
        item.stroke_width = line->width;
    }
    item.x = box.x;
    item.y = box.y;
    item.w = box.w;
    item.h = box.h;
}

item::Path path_item(std::string d, bool fill_flag, bool stroke_flag, const BoxF& box, const Paint& fill,
                     const std::optional<Stroke>& line) {
    item::Path p;
    p.data = std::move(d);
    if (fill_flag && !std::holds_alternative<paint::None>(fill)) p.fill = fill;
    place(p, box, stroke_flag ? line : std::nullopt);
    return p;
}

}  // namespace

void push_geometry_items(std::vector<DisplayItem>& items, const std::vector<ShapePath>& custom_paths,
                         std::uint64_t preset, double adj, const BoxF& box, const Paint& fill,
                         const std::optional<Stroke>& line) {
    if (!custom_paths.empty()) {
        for (const ShapePath& p : custom_paths) items.push_back(path_item(p.d, p.fill, p.stroke, box, fill, line));
        return;
    }
    if (preset == 0) {
        item::Rect r;
        r.fill = fill;
        place(r, box, line);
        items.push_back(std::move(r));
        return;
    }
    for (ShapePath& p : preset_shape_paths(preset, adj, box)) {
        items.push_back(path_item(std::move(p.d), p.fill, p.stroke, box, fill, line));
    }
}

}  // namespace ondrel::render
