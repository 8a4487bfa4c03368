#pragma once
// The workbook's tables written as table parts of the saved package: one `xl/tables/tableN.xml`
// per table (with its own relationships part when it came from the opened file with one), linked
// from its sheet and declared in the content types. Numbers and ids never clash with the parts the
// preserved-parts pass puts back later.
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

// The text from the first occurrence of `tag` (such as "<table") through the next '>'.
std::optional<std::string> find_open_tag(std::string_view xml, std::string_view tag);

// The unescaped value of the first name="..." whose name starts the text or follows a blank, a
// tab, a line break or '<'.
std::optional<std::string> get_xml_attr(std::string_view xml, std::string_view name);

// The start tag with that attribute's value replaced by the escaped `value`; none when the tag has
// no such attribute (its name following a blank or '<').
std::optional<std::string> set_xml_attr(std::string_view tag, std::string_view name, std::string_view value);

// The `id` of the first <table start tag as an unsigned 32-bit decimal; none when the bytes are
// not UTF-8 or hold no such tag, attribute or number.
std::optional<std::uint32_t> table_xml_id(std::string_view table_xml);

// The table part of a table made in the application, with that id; none when its range cannot be
// read. Writing new table parts comes with the table editing track: until then nothing is written.
std::optional<std::string> write_table_xml(const SheetsTable& table, std::uint32_t id);

// The table's kept XML brought in line with the model; none when nothing differs. Bringing kept
// XML in line comes with the table editing track: until then the kept XML is written unchanged.
std::optional<std::string> refresh_preserved_table_xml(const SheetsTable& table);

// Adds one table relationship to a relationships part, making the part when it is missing.
void add_table_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                            std::string_view target);

// Writes every table of every sheet into the package.
std::expected<void, PostProcessError> inject_tables(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
