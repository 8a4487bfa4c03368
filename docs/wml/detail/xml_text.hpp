#pragma once
// Appending XML text: character data and attribute values escaped, attributes written as
// name="value". Only what the builder needs; every value it writes goes through here.
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrel::docs::wml::detail {

// Escapes &, < and > (and, in attribute values, the double quote). Characters that XML 1.0 does
// not allow (C0 controls other than tab, line feed and carriage return) are dropped, so that no
// text from a model can make a part ill-formed.
void append_escaped_text(std::string& out, std::string_view text);
void append_escaped_attribute(std::string& out, std::string_view value);

// ` name="value"`, the value escaped.
void append_attribute(std::string& out, std::string_view name, std::string_view value);
void append_attribute(std::string& out, std::string_view name, std::int64_t value);

}  // namespace ondrel::docs::wml::detail
