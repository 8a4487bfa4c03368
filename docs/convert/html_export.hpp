#pragma once
// The document body as one self-contained HTML page: paragraphs, headings, lists, tables and the
// four run properties other programs read back (bold, italic, underline, link target).
#include <string>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::convert {

std::string document_to_html(const Document& document);

// Appends the HTML of one block; table cells recurse through it.
void write_html_block(std::string& out, const Block& block);
void write_html_runs(std::string& out, const std::vector<Run>& runs);
void write_html_alignment(std::string& out, const std::optional<ParagraphAlignment>& alignment);
std::string escape_html(std::string_view text);

// True for a link target a browser would run or render inline as a page of its own
// (javascript:, vbscript:, data:); such links travel as plain text both ways.
bool is_unsafe_link(std::string_view href);

}  // namespace ondrel::docs::convert
