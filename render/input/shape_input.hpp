#pragma once
// The shape part of a render request that is not geometry: how a shape's area and outline are
// painted. Member names are the request's member names.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <vector>

#include "render/input/geometry_input.hpp"
#include "render/input/text_input.hpp"

namespace ondrel::render {

struct LineSpec {
    Fill fill{};
    std::int64_t width_emu = 0;  // 12700 per point; read as given, even when 0 or negative
    bool operator==(const LineSpec&) const = default;
};

// The empty style (a "none" fill and no line) is what a table cell without a style gets.
struct ShapeStyle {
    Fill fill{};
    std::optional<LineSpec> line{};
    bool operator==(const ShapeStyle&) const = default;
};

struct TableColumn {
    std::int64_t width_emu = 0;
    bool operator==(const TableColumn&) const = default;
};

// A cell covered by a neighbour's span is marked merged and not drawn.
struct TableCell {
    std::optional<TextBody> text{};
    ShapeStyle style{};
    std::optional<std::uint32_t> col_span{};
    std::optional<std::uint32_t> row_span{};
    bool h_merge = false;
    bool v_merge = false;
    bool operator==(const TableCell&) const = default;
};

struct TableRow {
    std::int64_t height_emu = 0;
    std::vector<TableCell> cells{};  // the cell at position m stands in column m
    bool operator==(const TableRow&) const = default;
};

struct TableBody {
    std::vector<TableColumn> columns{};
    std::vector<TableRow> rows{};
    bool operator==(const TableBody&) const = default;
};

// The shape's box in EMU, its rotation in 60000ths of a degree and its flips.
struct Xfrm {
    std::int64_t off_x_emu = 0, off_y_emu = 0, ext_cx_emu = 0, ext_cy_emu = 0;
    std::int64_t rot_60k = 0;
    bool flip_h = false, flip_v = false;
    bool operator==(const Xfrm&) const = default;
};

// A preset outline and, for the six presets that take one, its shaping number (a plain fraction:
// the corner radius of a rounded rectangle, the adjust value of the other five).
struct Preset {
    ShapePreset kind = ShapePreset::Rect;
    double value = 0;
    bool operator==(const Preset&) const = default;
};

namespace effect {
struct OuterShadow {
    std::int64_t blur_emu = 0, dist_emu = 0, dir_60k = 0;
    ColorSpec color{};
    bool operator==(const OuterShadow&) const = default;
};
struct InnerShadow {
    std::int64_t blur_emu = 0, dist_emu = 0, dir_60k = 0;
    ColorSpec color{};
    bool operator==(const InnerShadow&) const = default;
};
struct PresetShadow {
    std::string preset{};
    std::int64_t dist_emu = 0, dir_60k = 0;
    ColorSpec color{};
    bool operator==(const PresetShadow&) const = default;
};
struct Glow {
    std::int64_t radius_emu = 0;
    ColorSpec color{};
    bool operator==(const Glow&) const = default;
};
struct SoftEdge {
    std::int64_t radius_emu = 0;
    bool operator==(const SoftEdge&) const = default;
};
struct Blur {
    std::int64_t radius_emu = 0;
    bool grow = true;
    bool operator==(const Blur&) const = default;
};
struct Reflection {
    std::int64_t blur_emu = 0, dist_emu = 0, dir_60k = 0;
    double start_alpha = 1.0, end_alpha = 0.0;
    bool operator==(const Reflection&) const = default;
};
// An effect carried by name but not drawn.
struct Unsupported {
    std::string name{};
    bool operator==(const Unsupported&) const = default;
};
}  // namespace effect

using EffectSpec = std::variant<effect::OuterShadow, effect::InnerShadow, effect::PresetShadow, effect::Glow,
                                effect::SoftEdge, effect::Blur, effect::Reflection, effect::Unsupported>;

// The members of a shape entry that are not bodies: read from the entry's set-aside keys.
struct ShapeBase {
    Xfrm xfrm{};
    ShapeStyle style{};
    Preset preset{};
    std::vector<EffectSpec> effects{};
    bool operator==(const ShapeBase&) const = default;
};

struct ShapeWithText;

// A child-space value that is none is taken from the group's own box. The children have no
// brace initialiser: with one, clang instantiates the list while its element type is incomplete.
struct GroupBody {
    std::optional<std::int64_t> ch_off_x_emu{}, ch_off_y_emu{}, ch_ext_cx_emu{}, ch_ext_cy_emu{};
    std::vector<ShapeWithText> children;
    bool operator==(const GroupBody&) const = default;
};

// One entry of a slide's shapes or of a group's children.
struct ShapeWithText {
    ShapeBase base{};
    std::optional<TextBody> text{};
    std::optional<CustGeom> cust_geom{};
    std::optional<TableBody> table{};
    std::optional<std::string> sp3d_xml{};
    std::optional<GroupBody> group{};
    bool operator==(const ShapeWithText&) const = default;
};

}  // namespace ondrel::render
