#pragma once
// A worksheet's sheetProtection element as the model keeps it. The hash parameters stay text so
// that the save writes them back as they were; no password is checked or computed here.
#include "sheets/model/page.hpp"

#include <optional>
#include <string_view>

namespace ondrel::sheets::styles {

// The first sheetProtection of the stripped worksheet; none without one or when the XML fails
// before it. `sheet` is true unless the element says otherwise.
std::optional<SheetProtection> scan_sheet_protection(std::string_view stripped_sheet_xml);

}  // namespace ondrel::sheets::styles
