#pragma once
// What the worksheet pass cannot settle about an auto filter: the raw element kept for the save
// when the filter uses what the model does not hold (date grouping, the blanks choice), and the
// colour and differential format of a colour filter, which the file names only by dxfId.
#include "sheets/model/filter.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// Sets raw_xml to the sheet's first autoFilter element when it holds a dateGroupItem or a blank
// attribute; otherwise leaves the filter alone.
void capture_auto_filter_xml(std::string_view stripped_sheet_xml, AutoFilter& filter);

// Replaces every colour-filter marker by the colour the filter selects and a copy of the dxf
// element it names; a marker naming no dxf loses both.
void resolve_color_filters(AutoFilter& filter, const std::vector<std::string>& dxf_blocks,
                           const std::vector<std::string>& theme_colors);

}  // namespace ondrel::sheets::styles
