#pragma once
// A worksheet's hyperlinks: each `hyperlink` of the `hyperlinks` element names a cell and either
// a relationship (usually an outside address, in the sheet's relationships part) or a place in
// the workbook ("#" + location). Entries that cannot be placed are dropped one by one with a
// warning; only unreadable XML or an unreadable relationships part fails the whole read.
#include "core/result.hpp"
#include "core/zip/archive.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::reader {

struct SheetHyperlink {
    std::uint32_t row = 0;  // zero-based
    std::uint32_t col = 0;
    std::string target;
    bool operator==(const SheetHyperlink&) const = default;
};

// `sheet_xml` may be the worksheet without its cell block. The error is a display text.
Result<std::vector<SheetHyperlink>, std::string> read_hyperlinks(std::string_view sheet_part, std::string_view sheet_xml,
                                                                 const zip::Archive& package);

}  // namespace ondrel::sheets::reader
