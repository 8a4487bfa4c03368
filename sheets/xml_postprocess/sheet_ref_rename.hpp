#pragma once
// Sheet renames applied to what a sheet record holds: the formula texts of its modelled fields
// (conditional formats, validations, sparklines) and the formulas buried in its raw XML blocks
// (validations, chart parts, the extension list). Fields without a renamed reference keep their
// text byte for byte.
#include "sheets/model/sheet.hpp"
#include "sheets/xml_postprocess/sheet_renames.hpp"

#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::xml_postprocess {

// Rewrites, for each element name in turn (qualified as written, "c:f"), the text of every such
// element whose formula names a renamed sheet; the new formula is written with & < > escaped. The
// text is left exactly as it was when no element changes.
void rename_sheet_refs_in_xml_elements(std::string& xml, std::span<const std::string_view> elements,
                                       const RenameMap& map);

// Conditional-format formulas, validation formulas, sparkline ranges and locations, and the
// formula elements of `data_validations_raw`, of each chart's XML and of `worksheet_ext_lst_raw`.
void rename_sheet_refs_in_sheet(Sheet& sheet, const RenameMap& map);

}  // namespace ondrel::sheets::xml_postprocess
