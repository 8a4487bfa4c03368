#pragma once
// The box of a shape, preview or ink block, in EMU. For a shape inside a group the reader has
// already mapped the box from the group's child space onto the group's box, so every position
// of a slide is in slide space.
#include <cstdint>
#include <optional>

namespace ondrel::slides {

// The box a placeholder shape takes from the matching placeholder of its layout or master.
struct InheritedBox {
    std::int64_t x_emu = 0;
    std::int64_t y_emu = 0;
    std::int64_t width_emu = 0;
    std::int64_t height_emu = 0;

    bool operator==(const InheritedBox&) const = default;
};

struct Position {
    std::int64_t x_emu = 0;
    std::int64_t y_emu = 0;
    std::int64_t width_emu = 0;
    std::int64_t height_emu = 0;
    std::int32_t rot_60k = 0;  // clockwise, 60000ths of a degree
    bool flip_h = false;
    bool flip_v = false;
    std::optional<InheritedBox> inherited_box;

    bool operator==(const Position&) const = default;
};

}  // namespace ondrel::slides
