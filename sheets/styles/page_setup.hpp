#pragma once
// A worksheet's page setup: print options, margins, paper, scale and fit of the stripped worksheet
// text, then the header and footer and the manual page breaks, read from the raw print layout
// (which is kept as well, for the save). Print area and titles come later from the workbook part.
#include "sheets/model/page.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ondrel::sheets::styles {

// None when the sheet has no print element (a fitToPage alone counts) or the XML fails.
std::optional<PageSetup> scan_page_setup(std::string_view stripped_sheet_xml);

struct PrintLayout {
    std::optional<PageSetup> page_setup;
    std::optional<std::string> raw;  // the print elements as written, in document order
};

// Adds the header and footer and the breaks to the page setup (making one when needed).
PrintLayout apply_print_layout_xml(std::optional<PageSetup> page_setup, std::string_view stripped_sheet_xml);

}  // namespace ondrel::sheets::styles
