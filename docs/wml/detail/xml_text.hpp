#pragma once
// Attributes for the XML the builder writes: ` name="value"` with the value escaped (core/xml).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/xml/escape.hpp"

namespace ondrel::docs::wml::detail {

using xml::append_escaped_attribute;
using xml::append_escaped_text;

void append_attribute(std::string& out, std::string_view name, std::string_view value);
void append_attribute(std::string& out, std::string_view name, std::int64_t value);

}  // namespace ondrel::docs::wml::detail
