#pragma once
// A worksheet's data validations: the plain ones and those of the extension list (whose ranges
// and formulas are child elements) in one list, and the raw dataValidations block that the save
// can put back unchanged.
#include "sheets/model/filter.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// In order of first appearance of each range; a later validation of the same range replaces the
// earlier one in place. Empty when the XML fails anywhere.
std::vector<DataValidation> scan_data_validations(std::string_view stripped_sheet_xml);

// The first dataValidations element as written; none when the text is not UTF-8 or its first
// "<dataValidations" is not that element.
std::optional<std::string> capture_data_validations_xml(std::string_view stripped_sheet_xml);

}  // namespace ondrel::sheets::styles
