#pragma once
// A shape's raw 3-D properties (the DrawingML sp3d fragment carried as text) read with plain
// substring searches, and what the slide draws from them: a contour that replaces the line and a
// lighting overlay for a top bevel. Elements are found only as "<a:" plus their local name; an
// element, attribute or colour that cannot be read is absent (or 0), never an error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/display_list.hpp"
#include "render/geometry/geometry_items.hpp"
#include "render/input/geometry_input.hpp"

namespace ondrel::render {

struct Bevel {
    std::int64_t w = 0, h = 0;  // EMU
    std::optional<std::string> prst{};
    bool operator==(const Bevel&) const = default;
};

struct Sp3dProps {
    std::optional<Bevel> bevel_t{}, bevel_b{};
    std::optional<ColorSpec> contour_clr{};
    std::optional<std::int64_t> contour_w{};
    std::optional<ColorSpec> extrusion_clr{};
    std::int64_t extrusion_h = 0;
    std::optional<std::string> prst_material{};
    bool operator==(const Sp3dProps&) const = default;
};

struct TagSpan {
    std::size_t begin = 0, end = 0;  // from "<" to just after ">" (or the end of the text)
    bool operator==(const TagSpan&) const = default;
};

Sp3dProps parse_sp3d(std::string_view xml);

std::optional<TagSpan> find_a_element(std::string_view text, std::string_view local_name);
std::optional<std::string_view> tag_attr_value(std::string_view tag, std::string_view name);
std::optional<Bevel> read_bevel(std::string_view text, std::string_view local_name);
std::optional<ColorSpec> read_color_element(std::string_view text, std::string_view local_name);

// The diagonal light-to-shadow gradient painted over a shape with a top bevel.
Paint bevel_overlay_paint();

// The contour as the shape's line: its colour, contour_w wide (1 pt when absent).
std::optional<Stroke> contour_stroke(const Sp3dProps& props, const Theme& theme, double emu_per_px);

}  // namespace ondrel::render
