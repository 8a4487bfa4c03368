#pragma once
// Small readers of the workbook part (xl/workbook.xml) for the open: the active tab, the
// visibility of every sheet, the workbook protection and the user's defined names; and the A1
// text of a range, for the readers and writers of table parts.
#include "core/result.hpp"
#include "sheets/model/page.hpp"
#include "sheets/model/sheet.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// activeTab of the first workbookView, when it comes before the sheets list.
std::optional<std::uint64_t> read_active_tab(std::string_view workbook_xml);

// One value per sheet element, in document order.
std::vector<SheetVisibility> read_sheet_state(std::string_view workbook_xml);

// The first workbookProtection; none without one; an XML fault before it is an error.
Result<std::optional<WorkbookProtection>, std::string> read_workbook_protection(std::string_view workbook_xml);

// The defined names but the built-in "_xlnm." ones; a fault keeps what came before it.
std::vector<NamedRange> read_defined_names(std::string_view workbook_xml);

// "C2:AB11" for zero-based (1, 2) to (10, 27); no ordering, no bounds.
std::string format_range_ref(std::uint64_t first_row, std::uint64_t first_col, std::uint64_t last_row,
                             std::uint64_t last_col);

}  // namespace ondrel::sheets::styles
