#pragma once
// The workbook's pivot tables written into the saved package: per pivot its table part, its cache
// definition and records with their relationships, the sheet's link to the table, the content
// types, and the workbook's <pivotCaches> with one relationship per cache.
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

// Adds the sheet's relationship to pivotTable{number}.xml, making the part when it is missing.
void add_pivot_table_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                                  std::uint32_t number);

// The cacheId of the first <pivotTableDefinition> start tag, blanks around it ignored; none when
// the text is not UTF-8 or the value cannot be found or read as an unsigned 32-bit decimal.
std::optional<std::uint32_t> read_pivot_cache_id(std::string_view table_xml);

// The text with that cacheId value replaced; an unchanged copy when the value cannot be found.
std::string set_pivot_cache_id(std::string_view table_xml, std::uint32_t id);

// The text whose <location> ref starts at the target cell with the same size; none when nothing
// changes or the location or the target cannot be read.
std::optional<std::string> move_pivot_location(std::string_view table_xml, std::string_view target_cell);

// Pivots read from a file are written back as read, with their cache id and location adjusted
// (pivots edited in the application too, with a warning, until the pivot engine regenerates them);
// pivots made in the application get parts built from their source range's current cells.
std::expected<void, PostProcessError> inject_pivot_tables(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
