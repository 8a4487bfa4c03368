#pragma once
// Sheet renames for rewriting the references that name a renamed sheet: the rename map (old name,
// lower-cased the Unicode way, to new name) and the sheet prefix written for one sheet or a 3-D
// range of sheets. One pair of apostrophes encloses the whole range when any name needs quoting,
// and a name that reads as a cell reference (T3, XFD1, R1C1) is quoted: T3!A1 names a cell.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets::xml_postprocess {

using RenameMap = std::unordered_map<std::string, std::string>;

void record_sheet_rename(RenameMap& map, std::string_view old_name, std::string_view new_name);

// The name itself when it needs no quoting, else between apostrophes with each apostrophe doubled.
std::string quote_sheet_name(std::string_view name);
// The prefix before the "!", without it.
std::string quote_sheet_range(const std::vector<std::string>& names);

}  // namespace ondrel::sheets::xml_postprocess
