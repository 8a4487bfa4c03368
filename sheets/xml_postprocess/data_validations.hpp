#pragma once
// The data validations of each sheet written into its part in place of the library's: the block
// kept from the opened file while the model's list still reads the same from it, else the
// model's list element by element, formulas in the file's English form.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::string data_validations_xml(const std::vector<DataValidation>& validations);
// The text without its first dataValidations element.
std::string remove_data_validations(std::string_view sheet_xml);
// Whether the kept block still reads as the sheet's list: only then is it written as kept, so that
// validations edited in the application are not lost.
bool raw_validations_current(const Sheet& sheet);
// The block put in at its schema place; none when there is no place for it.
std::optional<std::string> replace_data_validations(std::string_view sheet_xml, std::string_view block);

std::expected<void, PostProcessError> inject_data_validations_into_sheet_xml(writer::PackageEntries& entries,
                                                                             const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
