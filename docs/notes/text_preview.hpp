#pragma once
// Two text helpers of the readers of comments and building blocks.
#include <string>
#include <string_view>

namespace ondrel::docs::notes {

// "&lt;", "&gt;", "&quot;", "&apos;" and then "&amp;" replaced over the whole text, so an escaped
// reference is decoded once only; numeric references stay as written.
std::string unescape_xml_entities(std::string_view text);
// At most 120 characters (code points), followed by "…" when the text was longer.
std::string truncate_preview(std::string_view text);

}  // namespace ondrel::docs::notes
