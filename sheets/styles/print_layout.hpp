#pragma once
// Two text operations of the sheet formatting reader. The print-layout fragment is every
// printOptions, pageMargins, pageSetup, headerFooter, rowBreaks and colBreaks element of a
// worksheet, exactly as written and in document order, kept for the save and parsed further by
// the page setup reader. The sheet prefix is the "Sheet!" part of a print area or print title.
#include "core/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::styles {

// The fragment, none when the sheet has none of those elements, or the error text
// "worksheet XML nao e' UTF-8: ..." when the bytes are not UTF-8. No XML parsing: six forward
// scans of the text.
Result<std::optional<std::string>, std::string> extract_print_layout_xml(std::string_view sheet_xml);

// The text after the last "!" (all of it without one; empty when "!" ends it).
std::string strip_sheet_prefix(std::string_view reference);

}  // namespace ondrel::sheets::styles
