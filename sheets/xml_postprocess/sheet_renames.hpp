#pragma once
// Sheet renames for rewriting the references that name a renamed sheet: the rename map (old name,
// lower-cased the Unicode way, to new name) and the sheet prefix written for one sheet or a 3-D
// range of sheets. One pair of apostrophes encloses the whole range when any name needs quoting,
// and a name that reads as a cell reference (T3, XFD1, R1C1) is quoted: T3!A1 names a cell.
#include <optional>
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

// The formula or reference text with every sheet reference that the map renames written with its
// new name (a 3-D range keeps its other ends); none when no reference is renamed. Text inside
// string literals and references into other workbooks ("[1]Plan1!A1") are left alone.
std::optional<std::string> rename_sheet_refs_in_formula(std::string_view formula, const RenameMap& map);

}  // namespace ondrel::sheets::xml_postprocess
