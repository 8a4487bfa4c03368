#pragma once
// A worksheet's view settings: frozen pane, grid lines, tab colour, zoom and active cell. Each is
// a forward scan that stops as soon as its answer is known; all but the active cell read the
// stripped worksheet (without sheetData).
#include "sheets/model/cell.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::sheets::styles {

// The first frozen pane of the sheet views with at least one split; an invalid split counts 0.
std::optional<FrozenPane> scan_frozen_pane(std::string_view stripped_sheet_xml);

// What the first sheetView says of grid lines: false for "false" in any case or "0".
std::optional<bool> scan_show_gridlines(std::string_view stripped_sheet_xml);

struct TabColorAndZoom {
    std::optional<std::string> tab_color;
    std::optional<std::uint16_t> zoom;  // 10 to 400, never 100
};
TabColorAndZoom scan_tab_color_and_zoom(std::string_view stripped_sheet_xml, const std::vector<std::string>& theme_colors);

// The active cell of the first sheet view's first selection that names one, as written.
std::optional<std::string> scan_active_cell(std::string_view sheet_xml);

}  // namespace ondrel::sheets::styles
