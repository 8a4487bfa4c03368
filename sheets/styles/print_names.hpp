#pragma once
// Print areas and print titles, which the workbook part keeps as the built-in defined names
// "_xlnm.Print_Area" and "_xlnm.Print_Titles" with the sheet's position in localSheetId.
#include "sheets/model/page.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

struct PrintAreaEntry {
    std::size_t sheet = 0;
    std::string area;  // without the sheet name
    bool operator==(const PrintAreaEntry&) const = default;
};

struct PrintTitlesEntry {
    std::size_t sheet = 0;
    std::optional<std::string> rows;  // "$1:$2"
    std::optional<std::string> cols;  // "$A:$A"
    std::string extra_attrs_xml;       // the defined name's other attributes
    bool operator==(const PrintTitlesEntry&) const = default;
};

struct PrintNames {
    std::vector<PrintTitlesEntry> titles;
    std::vector<PrintAreaEntry> areas;
};

// In document order; a fault keeps what came before it.
PrintNames scan_print_names(std::string_view workbook_xml);

// Into the page setups, one per sheet (made when missing); the first name for a sheet wins and
// names of sheets beyond the list are dropped.
void apply_print_names(const PrintNames& names, std::vector<std::optional<PageSetup>*>& page_setups);

}  // namespace ondrel::sheets::styles
