#pragma once
// Relationship parts (the *.rels beside a part): where they live, how they read, and how their
// types are recognised. Shared by the package reader and the package check.
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/xml/xml_error.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::wml::detail {

// "word/document.xml" -> "word/_rels/document.xml.rels"; "" (the package) -> "_rels/.rels".
std::string relationships_part_of(std::string_view part);

// The relationship elements of a relationships part; elements without an Id are left out.
Result<std::vector<Relationship>, xml::XmlError> parse_relationships(std::string_view xml);

// Whether the relationship's type ends in "/" + kind; transitional and strict types end alike.
bool has_type(const Relationship& r, std::string_view kind);

}  // namespace ondrel::docs::wml::detail
