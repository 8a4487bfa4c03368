#pragma once
// The VML drawing that shows a sheet's notes, kept in step with the notes written: a sheet
// without a drawing gets a new one with a hidden note shape per note; a sheet whose drawing came
// from the opened file gets it edited in place (shapes of added notes appended, shapes of deleted
// notes cut, everything else byte for byte). A sheet whose notes were all deleted has its note
// shapes cut too, form controls staying.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// Some sheet has notes to write, or had notes at open (they may all have been deleted).
bool needs_vml_comments(const Workbook& workbook);

std::expected<void, PostProcessError> inject_vml_comments(writer::PackageEntries& entries, const Workbook& workbook);

// Adds the vmlDrawing relationship unless the part already names a VML drawing.
void add_vml_drawing_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                                  std::string_view target);

// The sheet XML with `<legacyDrawing r:id="{id}"/>` at its place in the schema's order.
std::string inject_legacy_drawing_into_sheet_xml(std::string_view sheet_xml, std::string_view id);

// The number inside the first `<x:{name}>` of a shape's text.
std::optional<std::uint32_t> vml_tag_u32(std::string_view shape, std::string_view name);

}  // namespace ondrel::sheets::xml_postprocess
