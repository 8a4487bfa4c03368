#pragma once
// Attributes for the XML the builder writes: ` name="value"` with the value escaped (core/xml);
// root elements with their namespaces.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/xml/escape.hpp"

namespace ondrel::docs::wml::detail {

using xml::append_escaped_attribute;
using xml::append_escaped_text;

void append_attribute(std::string& out, std::string_view name, std::string_view value);
void append_attribute(std::string& out, std::string_view name, std::int64_t value);

// The XML declaration and the root element's start tag with its namespace declarations.
std::string root_start(std::string_view name, std::string_view namespaces);
// ` xmlns:prefix="uri"` (` xmlns="uri"` for an empty prefix).
std::string ns(std::string_view prefix, std::string_view uri);

inline constexpr std::string_view kWordMlNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace ondrel::docs::wml::detail
