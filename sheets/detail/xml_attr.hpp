#pragma once
// Attribute values as the spreadsheet readers take them: names compared by their local part (a
// namespace prefix is ignored), the last occurrence of a name counting, values decoded as UTF-8
// with entities and character references resolved; a value that is not UTF-8 counts as absent.
#include "core/xml/reader.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

// The raw (escaped) value of the last well-formed attribute with that local name.
std::optional<std::string_view> last_raw_attr(const xml::Event& tag, std::string_view local);

// Raw value decoded: none when it is not valid UTF-8.
std::optional<std::string> decode_attr_value(std::string_view raw);

// last_raw_attr, decoded.
std::optional<std::string> attr_text(const xml::Event& tag, std::string_view local);

}  // namespace ondrel::sheets::detail
