#pragma once
// The header and footer and the manual page breaks of a worksheet, read from the text of their
// elements (headerFooter, rowBreaks, colBreaks) as the caller cut it out of the worksheet part.
// Pure text functions: no XML reader, no failure. A save compares what these give for the element
// it finds with the model and keeps the element's bytes when they agree, so the exact results
// matter.
#include "sheets/model/page.hpp"

#include <cstdint>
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

// What the field codes of a header or footer stand for on one printed page.
struct HeaderFooterContext {
    std::string sheet_name;
    std::string date;       // "%d/%m/%Y"
    std::string time;       // "%H:%M"
    std::string file_name;
    std::string file_path;  // the folder followed by a backslash; empty without one
    std::int64_t page_number = 1;
    std::uint64_t page_count = 1;
};

struct HeaderFooterSections {
    std::string left;
    std::string centre;
    std::string right;
    bool operator==(const HeaderFooterSections&) const = default;
};

// Splits a header or footer text at its &L, &C and &R codes (either case); text before any of
// them is centre text. Every other code stays in its section, for the expansion.
HeaderFooterSections split_header_footer_sections(std::string_view text);

// One section as plain text: field codes replaced, font, size, colour and style codes dropped.
std::string expand_header_footer_codes(std::string_view section, const HeaderFooterContext& context);

}  // namespace ondrel::sheets
