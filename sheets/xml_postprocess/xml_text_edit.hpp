#pragma once
// Text edits of package parts for the save passes: where a new top-level element goes in the
// schema's order, inserting and removing, escaping what is written, free relationship ids, new
// content types, and attribute edits inside one start tag. Nothing here validates the XML; each
// operation works on the first occurrence its rule accepts and never fails.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// Position before which a new child of the root goes: the '<' of the first child of the root
// whose name is one of `followers` (a leading '<' on a name is ignored). Children of a top-level
// alternate-content block count as top-level, and a match there gives the start of the whole
// block. None when no follower is a child of the root or the text is cut short.
std::optional<std::size_t> find_insertion_point(std::string_view text, std::span<const std::string_view> followers);
std::optional<std::size_t> find_insertion_point(std::string_view text, std::initializer_list<std::string_view> followers);

std::string insert_str_at(std::string_view text, std::size_t pos, std::string_view inserted);

// The text without the first element of that name (unchanged when there is none).
std::string remove_element(std::string_view text, std::string_view name);

// Appends with & < > " ' escaped (attribute values), or with & < > only (element content).
void push_escaped_xml(std::string& out, std::string_view value);
void push_escaped_text(std::string& out, std::string_view value);

// The Id="..." value of one Relationship element.
std::optional<std::string_view> rel_id_of(std::string_view relationship);

// prefix + n for the smallest n from 1 not yet used as an Id in that relationships part.
std::string unique_rid_in_rels(writer::PackageEntries& entries, std::string_view rels_part, std::string_view prefix);

// Adds, before the last "</Types>", the Override elements whose PartName the text lacks.
std::string add_content_type_overrides(std::string_view content_types, std::span<const std::string> overrides);

// The raw value of name="..." in a start tag, not unescaped. The name must start the attribute: a
// longer name ending in the same letters (xr:uid for id) does not count.
std::optional<std::string_view> attr_value(std::string_view tag, std::string_view name);

// [start, end) of an attribute in a start tag: from the blanks before its name through its closing
// quote. The name must not follow a letter or digit and must be followed by blanks, '=', blanks
// and a quote.
std::optional<std::pair<std::size_t, std::size_t>> find_attribute_span(std::string_view tag, std::string_view name);

// The tag without any occurrence of those attributes.
std::string remove_attributes(std::string_view tag, std::span<const std::string_view> names);

}  // namespace ondrel::sheets::xml_postprocess
