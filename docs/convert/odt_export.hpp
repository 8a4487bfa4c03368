#pragma once
// The document as an OpenDocument text package holding the plain text of its paragraphs, headings,
// list items and table cells: no styles, formatting or images.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::docs::convert {

// The package bytes, or the text of the ZIP step that failed ("zip mimetype: ..." and so on).
Result<std::string, TextError> document_to_odt(const Document& document, const time::Clock& clock);
Result<std::string, TextError> document_to_odt(const Document& document);
std::string escape_odt_text(std::string_view text);

}  // namespace ondrel::docs::convert
