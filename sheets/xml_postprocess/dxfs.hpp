#pragma once
// The differential formats the save adds to the written styles part: one <dxf> per colour filter
// of an auto filter, appended after the library's own so that the filter pass can name them by
// index without asking (both count from the written <dxf> elements, over one order of the colour
// filters: sheets in order, columns stably sorted by col_id, top-10 columns left out).
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The texts of the <dxf> elements of a styles part, in order; empty when the bytes are not UTF-8
// or hold no complete <dxfs> block.
std::vector<std::string_view> list_dxf_elements(std::string_view styles);

// Trimmed, without leading "#", upper-cased, an 8-character value cut to its last 6.
std::string normalize_filter_color(std::string_view colour);

// The columns of one filter stably sorted by col_id.
std::vector<const FilterColumn*> sorted_filter_columns(const std::vector<FilterColumn>& columns);

// The filters whose element the save writes itself: raw XML kept from the file, or a column the
// library cannot express.
bool autofilter_needs_rewrite(const AutoFilter& filter);

// Whether the filter's kept element still reads as the filter's range and columns: only then is
// it written as kept.
bool raw_filter_current(const AutoFilter& filter);

// Calls `f(column)` for every colour filter, in the order their formats are appended.
template <class F>
void for_each_colour_filter(const Workbook& workbook, F&& f) {
    for (const Sheet& sheet : workbook.sheets) {
        if (!sheet.auto_filter || raw_filter_current(*sheet.auto_filter)) continue;
        for (const FilterColumn* column : sorted_filter_columns(sheet.auto_filter->filter_columns))
            if (!column->top10 && column->color) f(*column);
    }
}

std::vector<std::string> autofilter_color_dxfs(const Workbook& workbook);

std::expected<void, PostProcessError> inject_dxfs(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
