#pragma once
// What the save passes that link parts to a sheet share: the names of a sheet's parts by its
// position, reading a part as text when it is UTF-8, adding one relationship element to a
// relationships part, and the worksheet elements that point at a relationship (`drawing`,
// `tableParts`) with the `r` namespace they need.
#include "sheets/errors.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

inline constexpr std::string_view kXmlPostprocessTarget = "ondrel_sheets::xml_postprocess";
inline constexpr std::string_view kStylesPart = "xl/styles.xml";
inline constexpr std::string_view kRelsBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string sheet_part_name(std::size_t position);       // xl/worksheets/sheet{position+1}.xml
std::string sheet_rels_part_name(std::size_t position);  // xl/worksheets/_rels/sheet{position+1}.xml.rels

// A copy of the entry's text; none when it is missing, cannot be read or is not UTF-8.
std::optional<std::string> utf8_entry(writer::PackageEntries& entries, std::string_view name);

// `<Relationship Id="{id}" Type="{kRelsBase}{kind}" Target="{target}"/>`.
std::string relationship_element(std::string_view id, std::string_view kind, std::string_view target);

// The element goes before the last "</Relationships>"; a part that is missing, not UTF-8 or
// without that end tag becomes a new part holding the element alone.
void add_relationship_element(writer::PackageEntries& entries, std::string_view rels_part, std::string_view element);

// The Id of the first relationship element whose text holds `needle`; none when there is none.
std::optional<std::string> rel_id_containing(std::string_view rels, std::string_view needle);

// The worksheet start tag gets the relationships namespace when it lacks `xmlns:r=`.
std::string ensure_xmlns_r(std::string_view sheet_xml);

// The worksheet's `drawing` element points at `id`: its r:id rewritten, or a new element at its
// place in the schema's order (before `</worksheet>` when no follower is there).
std::string set_drawing_in_sheet_xml(std::string_view sheet_xml, std::string_view id);

// The worksheet's `tableParts` lists exactly `ids`; unchanged when there is no place for it.
std::string inject_table_parts_into_sheet_xml(std::string_view sheet_xml, std::span<const std::string> ids);

// The part of the sheet at `position` edited in place; a missing part is logged with `missing`
// (fields `expected` and `sheet_idx`) and left alone; NotUtf8 when it is not UTF-8.
std::expected<void, PostProcessError> edit_sheet_part(writer::PackageEntries& entries, std::size_t position,
                                                      std::string_view missing,
                                                      const std::function<void(std::string&)>& edit);

// The text of xl/workbook.xml to edit in place; null, with `missing` logged, when the package has
// none; NotUtf8 when it is not UTF-8.
std::expected<std::string*, PostProcessError> workbook_part_text(writer::PackageEntries& entries, std::string_view missing);

// Takes out the first element `name`: through its "/>" when the start tag closes itself, else
// through its end tag; nothing when neither is there.
void remove_first_whole_element(std::string& text, std::string_view name);

// The error of a part that must be edited and is not UTF-8.
PostProcessError not_utf8(std::string_view part);

}  // namespace ondrel::sheets::xml_postprocess
