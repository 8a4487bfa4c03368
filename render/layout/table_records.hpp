#pragma once
// The tables of a paginated document as the layout takes them (built in memory by the caller)
// and what table layout gives back. A table cell, a header and a footer hold the same kind of
// block list: paragraphs, pictures and nested tables.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "render/input/text_input.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {

// The laid-out form of a paragraph or of a stack of blocks, positions relative to its top-left
// corner: the text layout's own record, so that pages carry one kind of laid-out text.
// `shading_rects` are drawn behind everything else of the block, `rects` after its pictures.
using LaidOutBlock = ParagraphLayout;

// Absent sides take 0 (top, bottom) and 7.2 px (left, right).
struct CellMargins {
    std::optional<double> top;
    std::optional<double> bottom;
    std::optional<double> left;
    std::optional<double> right;
};

struct ResolvedMargins {
    double top = 0;
    double bottom = 0;
    double left = 7.2;
    double right = 7.2;
};

ResolvedMargins resolve_cell_margins(const std::optional<CellMargins>& margins);

struct CellBorderSide {
    std::optional<double> width;
    std::optional<Rgba> color;
};

struct CellBorderSet {
    std::optional<CellBorderSide> top;
    std::optional<CellBorderSide> bottom;
    std::optional<CellBorderSide> left;
    std::optional<CellBorderSide> right;
};

struct CellBlock;

struct LayoutTableCell {
    std::optional<double> width;  // counts only above 0
    std::optional<CellBorderSet> borders;
    std::vector<CellBlock> blocks;
    std::optional<std::uint32_t> column_span;  // absent and 0 count as 1
    std::optional<Rgba> fill;
    bool top_border_suppressed = false;
};

using LayoutTableRow = std::vector<LayoutTableCell>;

struct LayoutTable {
    std::optional<CellMargins> margins;
    std::vector<LayoutTableRow> rows;
};

struct CellBlock {
    std::variant<ParagraphInput, CellImageInput, LayoutTable> content;
};

struct PicturePlacement {
    std::uint32_t image = 0;  // id in the image registry
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const PicturePlacement&) const = default;
};

struct PositionedParagraph {
    LaidOutBlock block;
    double x = 0;
    double y = 0;
};

// Where the text of one table cell lies, for the editor's hit testing.
struct CellTextRegion {
    std::vector<PositionedParagraph> paragraphs;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

// One row in row coordinates: x from the table's left edge, y from the row's top.
struct TableRowLayout {
    LaidOutBlock content;  // its height stays 0
    std::vector<FillRect> fills;
    std::vector<FillRect> borders;
    std::vector<PicturePlacement> pictures;
    std::vector<CellTextRegion> cell_regions;
    double height = 0;
};

// Rows stacked from y 0: every fill of every row comes before the first border.
struct TableBlock {
    LaidOutBlock block;
    std::vector<CellTextRegion> cell_regions;
    std::vector<FillRect> rects;
    std::vector<PicturePlacement> pictures;
};

}  // namespace ondrel::render
