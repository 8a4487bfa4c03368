#pragma once
// The sections of an opened document, read from word/document.xml by plain text search: one
// Section per <w:sectPr> (each paragraph-level break, then the body's own), in document order,
// with every property the XML leaves out at its default. The section writer reads an existing
// <w:sectPr> through parse_section too, so both sides see the same values. Nothing here fails:
// a missing part or malformed XML gives defaults, absent fields or a shorter list.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "docs/model/document.hpp"

namespace ondrel::docs::sections {

using RelationshipTargets = std::map<std::string, std::string, std::less<>>;

std::vector<Section> read_sections(std::string_view package);
// The entry's text; absent when the bytes are no ZIP, the entry is missing or damaged, or the
// text is not UTF-8.
std::optional<std::string> read_entry_text(std::string_view package, std::string_view name);
// Relationship Id to target, a leading "/word/" or "word/" removed.
RelationshipTargets document_rel_targets(std::string_view rels);
std::vector<Section> scan_sections(std::string_view document, const RelationshipTargets& rels);
// `section` is the children of one <w:sectPr>, without its own tags.
Section parse_section(std::string_view section, const RelationshipTargets& rels);
std::tuple<PageSize, PageOrientation, PageMargins> parse_page_geometry(std::optional<std::string_view> pg_sz,
                                                                      std::optional<std::string_view> pg_mar);

// From the first occurrence of `prefix` through the next ">".
std::optional<std::string_view> start_tag_text(std::string_view xml, std::string_view prefix);
// The value of the first `name="`, anywhere in the text.
std::optional<std::string_view> attr_text(std::string_view tag, std::string_view name);
// A decimal 32-bit integer with an optional sign; anything else is absent.
std::optional<std::int32_t> attr_int(std::string_view tag, std::string_view name);
// The start tag's attribute pairs other than `excluded`, as name="value" joined by blanks.
std::string collect_extra_attrs(std::string_view start_tag, const std::vector<std::string_view>& excluded);

}  // namespace ondrel::docs::sections
