#pragma once
// Model cell formats from the raw tables of the styles part: one per cellXfs entry (a cell's
// style index selects it) and one per named cell style. Each xf is converted on its own, with
// its own font, fill, border, number format, alignment and protection; font properties equal
// to the workbook's default font (the first font) are left out unless the xf applies its font;
// a gradient fill becomes a solid colour for the grid plus its rebuilt XML for the save.
#include "sheets/model/format.hpp"
#include "sheets/styles/styles_part.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// Ids beyond their tables contribute nothing; style_xf_id is left absent.
CellFormat xf_to_cell_format(const RawXf& xf, const StylesParseState& tables,
                             const std::vector<std::string>& theme_colors);

CellBorders cell_borders_from_raw(const RawBorder& raw);
// True when one of the five edges is present (the diagonal flags alone are no border).
bool has_edge(const CellBorders& borders);
// None for an absent, empty or "none" style; the colour trimmed, upper-cased, alpha dropped.
std::optional<BorderEdge> border_edge_from_raw(const RawBorderEdge& edge);

// For the sheet reader: none when the index is beyond the list or the format sets nothing.
std::optional<CellFormat> cell_format_at(const std::vector<CellFormat>& formats, std::size_t index);

// Appends ` name="value"` with the value escaped.
void push_xml_attr(std::string& buffer, std::string_view name, std::string_view value);

// The gradientFill element rebuilt from the texts read, for the save.
std::string rebuild_gradient_xml(const RawGradient& gradient);

}  // namespace ondrel::sheets::styles
