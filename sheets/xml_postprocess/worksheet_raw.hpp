#pragma once
// Three pieces of a sheet the model keeps only as the opened file's XML, put back into the
// written sheet: the worksheet extension list (its entries merged into the sheet's own, leaving
// out the kinds the written sheet already carries), the what-if scenarios and the ignored errors.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::string inject_worksheet_ext_lst_into_sheet_xml(std::string_view ext_lst, std::string_view sheet_xml);
std::string inject_worksheet_scenarios_into_sheet_xml(std::string_view scenarios, std::string_view sheet_xml);
std::string inject_ignored_errors_into_sheet_xml(std::string_view ignored_errors, std::string_view sheet_xml);

std::expected<void, PostProcessError> inject_worksheet_ext_lsts(writer::PackageEntries& entries, const Workbook& workbook);
std::expected<void, PostProcessError> inject_worksheet_scenarios(writer::PackageEntries& entries,
                                                                 const Workbook& workbook);
std::expected<void, PostProcessError> inject_ignored_errors(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
