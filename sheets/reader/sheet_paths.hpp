#pragma once
// Finding a worksheet's own part by the sheet's position in xl/workbook.xml, and cutting the
// cell block out of a worksheet so that readers of the elements around it scan a small text.
// Positions are those of the `sheet` elements in document order, which are the sheet indices of
// the workbook model. Nothing here trusts the file: a sheet without a readable relationship id,
// an id without an internal relationship, or a missing relationships part gives that sheet the
// empty path, and the other sheets keep their positions.
#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::reader {

struct SheetIdScan {
    std::vector<std::string> ids;  // one per `sheet` element; "" when it has no readable id
    bool complete = false;         // the end of `sheets` was seen
};

// Scans the whole part or a prefix of it; stops at the end of `sheets`, at the end of the input
// or at the first XML fault, keeping the ids read so far.
SheetIdScan scan_workbook_sheet_ids(std::string_view workbook_xml);

// The part path of every sheet in workbook order ("" for one that does not resolve); empty when
// xl/workbook.xml cannot be read. Reads only the part's first 256 KiB unless the sheet list runs
// past them.
std::vector<std::string> sheet_part_paths(const zip::Archive& package);

// One sheet's path; none when the index is beyond the list or the path did not resolve.
std::optional<std::string> sheet_part_path(const zip::Archive& package, std::size_t index);

// The worksheet XML without the span from the first "<sheetData" to the end of the last
// "</sheetData>"; unchanged when that pair is not found in that order.
std::string strip_sheet_data(std::string_view sheet_xml);

struct SheetXmlWithoutData {
    std::string part;  // the worksheet's part name
    std::string xml;   // its XML without the cell block
    zip::Archive package;  // the package opened for the read, for the sheet's other parts
};

// None when the index has no worksheet part in the package; an error when the package cannot
// be opened or the part cannot be read.
Result<std::optional<SheetXmlWithoutData>, zip::PackageReadError> read_sheet_xml_without_data(
    std::shared_ptr<const std::string> package_bytes, std::size_t index);

}  // namespace ondrel::sheets::reader
