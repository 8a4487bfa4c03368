#pragma once
// RTF both ways. The export writes the body's text with bold and italic, list items as bullets,
// table rows as tab-separated lines and page and section breaks, all in ASCII. The import keeps
// text, paragraphs, tabs, line breaks, character escapes and bold and italic, and skips tables of
// fonts, colours and styles, pictures and ignorable destinations.
#include <string>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::convert {

std::string document_to_rtf(const Document& document);
void write_rtf_runs(std::string& out, const std::vector<Run>& runs, bool force_bold);
// ASCII text: non-ASCII characters as \uN? escapes (UTF-16 units taken as signed 16-bit numbers).
std::string escape_rtf(std::string_view text);

// Never fails; unbalanced braces and unclosed destinations give what can be read.
Document rtf_to_document(std::string_view rtf);

}  // namespace ondrel::docs::convert
