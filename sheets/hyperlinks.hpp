#pragma once
// A worksheet's hyperlinks: each `hyperlink` of the `hyperlinks` element names a cell and either
// a relationship (usually an outside address, in the sheet's relationships part) or a place in
// the workbook ("#" + location). Entries that cannot be placed are dropped one by one with a
// warning; only malformed XML or an unreadable relationships part fails the whole read. Keeps no
// state: sheet workers may call it at once over one package.
#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "sheets/errors.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets {

struct SheetHyperlink {
    std::uint32_t row = 0;  // zero-based
    std::uint32_t col = 0;
    std::string target;
    bool operator==(const SheetHyperlink&) const = default;
};

// `sheet_xml` may be the worksheet without its cell block. The relationships part is read only
// when some `hyperlink` was accepted.
Result<std::vector<SheetHyperlink>, SheetPartError> read_hyperlinks(std::string_view sheet_part,
                                                                    std::string_view sheet_xml,
                                                                    const zip::Archive& package);

}  // namespace ondrel::sheets
