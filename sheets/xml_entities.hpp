#pragma once
// Escaping of values written back into attributes as the worksheet readers keep them (the raw
// attribute texts of print options and print titles): the five markup characters become
// entities and nothing else changes.
#include <string>
#include <string_view>

namespace ondrel::sheets {

// "&", "<", ">", "\"" and "'" as "&amp;", "&lt;", "&gt;", "&quot;", "&apos;".
std::string escape_xml(std::string_view text);

}  // namespace ondrel::sheets
