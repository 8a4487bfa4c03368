#pragma once
// The shape part of a render request that is not geometry: how a shape's area and outline are
// painted. Member names are the request's member names.
#include <cstdint>
#include <optional>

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

}  // namespace ondrel::render
