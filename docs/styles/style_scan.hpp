#pragma once
// The text scanners that the styles code shares: they find a start tag or an attribute by plain
// search, with the boundary and quote rules that decide which markup counts. They never parse XML
// and never fail; absent is the only negative answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs::styles {

// The first start tag of exactly `name` ("<w:i" never matches "<w:iCs"), from "<" to its closing
// ">" found with double-quote tracking.
std::optional<std::string_view> find_start_tag(std::string_view xml, std::string_view name);
// The double-quoted value of the first `name="`, with &quot; &gt; &lt; &amp; decoded.
std::optional<std::string> xml_attr_value(std::string_view tag, std::string_view name);

// An optional "+" then digits only, within range; anything else is absent.
std::optional<std::uint32_t> parse_style_u32(std::string_view text);
// The same with a leading "-" allowed as well.
std::optional<std::int32_t> parse_style_i32(std::string_view text);

}  // namespace ondrel::docs::styles
