#pragma once
// Attributes of start tags found by plain text search, for the section and settings writers:
// values come back exactly as written (quotes removed, entities untouched) and in tag order, so
// a writer can keep the attributes it does not model.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::docs::sections {

// The attribute text after the first occurrence of `name`, without the closing "/>" or ">".
std::optional<std::string> start_tag_attrs_text(std::string_view tag, std::string_view name);
// (name, value) pairs; double or single quotes; a name without "=" and a quote is dropped.
std::vector<std::pair<std::string, std::string>> parse_tag_attributes(std::string_view text);
// The value after " name=\"" (the blank keeps fillcolor from answering for color).
std::optional<std::string> vml_attr_value(std::string_view xml, std::string_view name);
std::vector<std::uint8_t> utf16le_bytes(std::string_view text);

// The attribute set to `value` (verbatim) where it stands after a blank, tab, LF or CR, else added
// before the closing "/>" or the tag's last character.
std::string set_tag_attr(std::string_view tag, std::string_view name, std::string_view value);

}  // namespace ondrel::docs::sections
