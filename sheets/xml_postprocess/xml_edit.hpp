#pragma once
// Finding elements in XML text without parsing it, for the passes that edit package parts as text
// and for the readers that keep an element byte for byte. Names are matched exactly, prefix
// included; a name ends at a blank, "/" or ">"; a ">" inside a quoted attribute value does not end
// a tag. Nothing here validates the XML: each search takes the first occurrence its rule accepts
// (also inside comments or CDATA).
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace ondrel::sheets::xml_postprocess {

// Position of the "<" of the first start tag of that name.
std::optional<std::size_t> find_tag_start(std::string_view text, std::string_view name);

// Position just after the first unquoted ">" at or after `from`.
std::optional<std::size_t> tag_end(std::string_view text, std::size_t from);

// [start, end) of the first element of that name: a self-closed tag, or the start tag through the
// first "</name>" after it, or the start tag alone when that end tag never comes.
std::optional<std::pair<std::size_t, std::size_t>> find_element_range(std::string_view text, std::string_view name);

}  // namespace ondrel::sheets::xml_postprocess
