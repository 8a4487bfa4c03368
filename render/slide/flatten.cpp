#include "render/slide/flatten.hpp"

#include <limits>

#include "render/float.hpp"

namespace ondrel::render {
namespace {

// Group nesting is bounded by the reader; this guards a hand-made request that nests deeper.
constexpr int max_group_depth = 64;

// A hand-made request may hold offsets near the 64-bit limits: saturate instead of wrapping.
std::int64_t add_saturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

void flatten_at(std::span<const ShapeWithText> shapes, const std::optional<GroupMapping>& mapping,
                std::optional<std::uint64_t> inherited_index, std::vector<FlatShape>& out, int depth) {
    std::uint64_t n = 0;
    for (const ShapeWithText& shape : shapes) {
        const std::uint64_t index = inherited_index.value_or(n);
        ++n;
        const Xfrm& xf = shape.base.xfrm;
        std::int64_t x = xf.off_x_emu, y = xf.off_y_emu, w = xf.ext_cx_emu, h = xf.ext_cy_emu;
        if (mapping) {
            const GroupMapping& m = *mapping;
            x = add_saturating(m.x, round_to_i64((static_cast<double>(xf.off_x_emu) - static_cast<double>(m.child_x)) * m.scale_x));
            y = add_saturating(m.y, round_to_i64((static_cast<double>(xf.off_y_emu) - static_cast<double>(m.child_y)) * m.scale_y));
            w = round_to_i64(static_cast<double>(xf.ext_cx_emu) * m.scale_x);
            h = round_to_i64(static_cast<double>(xf.ext_cy_emu) * m.scale_y);
        }
        if (shape.group) {
            if (depth >= max_group_depth) continue;
            const GroupBody& g = *shape.group;
            GroupMapping child;
            child.x = x;
            child.y = y;
            child.child_x = g.ch_off_x_emu.value_or(x);
            child.child_y = g.ch_off_y_emu.value_or(y);
            const std::int64_t ext_x = g.ch_ext_cx_emu.value_or(w);
            const std::int64_t ext_y = g.ch_ext_cy_emu.value_or(h);
            child.scale_x = ext_x > 0 ? static_cast<double>(w) / static_cast<double>(ext_x) : 1.0;
            child.scale_y = ext_y > 0 ? static_cast<double>(h) / static_cast<double>(ext_y) : 1.0;
            flatten_at(g.children, child, index, out, depth + 1);
            continue;
        }
        out.push_back({&shape, x, y, w, h, xf.rot_60k, xf.flip_h, xf.flip_v, index});
    }
}

}  // namespace

void flatten_shapes(std::span<const ShapeWithText> shapes, const std::optional<GroupMapping>& mapping,
                    std::optional<std::uint64_t> inherited_index, std::vector<FlatShape>& out) {
    flatten_at(shapes, mapping, inherited_index, out, 0);
}

}  // namespace ondrel::render
