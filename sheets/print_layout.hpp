#pragma once
// The header and footer and the manual page breaks of a worksheet, read from the text of their
// elements (headerFooter, rowBreaks, colBreaks) as the caller cut it out of the worksheet part.
// Pure text functions: no XML reader, no failure. A save compares what these give for the element
// it finds with the model and keeps the element's bytes when they agree, so the exact results
// matter.
#include "sheets/model/page.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::sheets {

// (name, raw value) pairs of one start tag's text, from its "<" up to its closing ">" or "/>".
std::vector<std::pair<std::string, std::string>> parse_tag_attrs(std::string_view tag);

// The brk children with an id, in document order.
std::vector<PageBreak> parse_page_breaks(std::string_view element);

// None when the text does not start with "<headerFooter" or its start tag never ends.
std::optional<HeaderFooter> parse_header_footer(std::string_view element);

// The unescaped content of the first child of that name; empty for a self-closed child; none
// when there is no such child or it has no end tag.
std::optional<std::string> child_element_text(std::string_view xml, std::string_view name);

}  // namespace ondrel::sheets
