#pragma once
// The autoFilter element of a sheet whose filter the library cannot express (raw XML kept from the
// opened file, or a top-10, colour, dynamic or icon filter, AND-joined or negated conditions)
// written from the model in place of the library's element, and each sheet's sortState put right
// after its autoFilter. Colour filters name the differential formats that inject_dxfs appends,
// counting from the <dxf> elements the library wrote.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The element for a filter; `next_dxf` numbers its colour filters and is advanced.
std::string write_custom_filters(const AutoFilter& filter, std::uint32_t& next_dxf);

// The sheet text with its autoFilter replaced by `element` (or inserted at its schema place);
// none when there is no place for it.
std::optional<std::string> replace_auto_filter_xml(std::string_view sheet_xml, std::string_view element);

// A range text as zero-based (row1, col1, row2, col2): the sheet name up to "!" dropped, a single
// cell taken twice; none when a corner is malformed or the end lies before the start.
struct UserRange {
    std::uint32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool operator==(const UserRange&) const = default;
};
std::optional<UserRange> parse_user_range_ref(std::string_view text);

std::string sort_state_xml(const SortState& state);
std::string inject_sort_state_into_sheet_xml(std::string_view sheet_xml, const SortState& state);

std::expected<void, PostProcessError> replace_auto_filter_in_sheet_xml(writer::PackageEntries& entries,
                                                                       const Workbook& workbook);
std::expected<void, PostProcessError> inject_sort_states(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
