#pragma once
// The workbook's pivot tables written into the saved package: per pivot its table part, its cache
// definition and records with their relationships, the sheet's link to the table, the content
// types, and the workbook's <pivotCaches> with one relationship per cache.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// Adds the sheet's relationship to pivotTable{number}.xml, making the part when it is missing.
void add_pivot_table_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                                  std::uint32_t number);

// Pivots made in the application get parts built from their source range's current cells. Pivots
// read from a file are written by the reading track's route; here they are left as they are.
std::expected<void, PostProcessError> inject_pivot_tables(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
