#pragma once
// Page-number placeholders typed as text ("{PAGE}", "{NUMPAGES}", usually in a footer) become
// simple page fields on save. A token is replaced only in the character data of a w:t element
// of a story part: the run is closed before it, the field stands between runs, and the text
// after it continues in a new run with the same run properties. A token anywhere else (an
// attribute, a field instruction, raw XML) is left as it is, since cutting there would break
// the part.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::passes {

// A token in the text of a run or a raw block of the body, headers or footers: without one the
// stage need not open the package.
bool document_has_page_tokens(const Document& document);
std::string replace_page_tokens(std::string_view part_xml);
// The input package when no story part holds a token in its text.
Result<std::string, std::string> page_fields_pass(std::string_view package);

}  // namespace ondrel::docs::passes
