#pragma once
// The <definedNames> block of xl/workbook.xml: the kept built-in names of the opened file, the
// sheets' print areas and titles, the workbook's named ranges and the names of advanced filters,
// in place of whatever block the library wrote. Also the sheets' filterMode flag for advanced
// filters that filter in place.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The reference behind the sheet name and "!": the name bare when it is a plain identifier, else
// between apostrophes (doubled inside). A name that reads as a cell reference (T3, XFD1, R1C1) is
// quoted too: T3!A1 would name a cell, not a sheet.
std::string sheet_qualified_ref(std::string_view sheet, std::string_view ref);
bool defined_name_has_text(std::string_view element);
// The built-in definedName elements of the first definedNames block, verbatim, in order; print
// titles with a value are left out, and print areas for which `drop_print_area(element)` holds.
std::vector<std::string> collect_builtin_defined_names(std::string_view xml,
                                                       const std::function<bool(std::string_view)>& drop_print_area);
bool has_defined_names_to_write(const Workbook& workbook);

struct FilterDefinedName {
    std::string value;
    std::string_view name;  // _xlnm._FilterDatabase, _xlnm.Extract or _xlnm.Criteria
    std::uint32_t local_sheet_id = 0;
    bool hidden = false;
};
// The workbook text with these names first in its block, replacing filter names of those sheets.
std::string upsert_filter_defined_names(std::string_view workbook_xml, const std::vector<FilterDefinedName>& names);

// The kept built-in names with their localSheetId moved to the written sheet positions (`positions`
// by original position; none for a sheet left out). A name of a sheet left out is dropped and its
// name text handed to `dropped`.
std::string remap_defined_name_scopes(std::string_view block, const std::vector<std::optional<std::uint32_t>>& positions,
                                      const std::function<void(std::string_view)>& dropped);

std::expected<void, PostProcessError> inject_named_ranges_into_workbook_xml(writer::PackageEntries& entries,
                                                                            const Workbook& workbook);
std::string add_filter_mode(std::string_view sheet_xml);
std::expected<void, PostProcessError> inject_filter_mode_into_sheet_xml(writer::PackageEntries& entries,
                                                                        const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
